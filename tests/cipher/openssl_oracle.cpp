/*
 * Wraps OpenSSL's EVP interface as two whole-block AES helpers. CipherFor picks the EVP cipher
 * from the key length and the mode, and Run makes one init, update and final pass with padding
 * off, returning only the bytes produced. Any failure, including an unsupported key length, throws
 * instead of returning a value.
 */
#include "openssl_oracle.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {

const EVP_CIPHER* CipherFor(std::size_t keyLen, bool cbc) {
  switch (keyLen) {
    case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default: throw std::invalid_argument("no AES with that key length");
  }
}

Bytes Run(const EVP_CIPHER* cipher, bool encrypt, const Bytes& key, const std::uint8_t* iv,
          const Bytes& data) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  // One block of room beyond the input, as EVP's update may write past the input length.
  Bytes out(data.size() + 16);
  int written = 0;
  int finalWritten = 0;
  // With padding off, input that is not a whole number of 16-byte blocks makes the final step
  // fail, so it throws here.
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(),
                       static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalWritten) != 1) {
    throw std::runtime_error("OpenSSL AES failed");
  }
  // Trims to what update and final actually wrote; with whole blocks this equals the input size.
  out.resize(static_cast<std::size_t>(written + finalWritten));
  return out;
}

}  // namespace

Bytes OpensslCbc(bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& data) {
  return Run(CipherFor(key.size(), true), encrypt, key, iv.data(), data);
}

Bytes OpensslEcb(bool encrypt, const Bytes& key, const Bytes& data) {
  return Run(CipherFor(key.size(), false), encrypt, key, nullptr, data);
}
