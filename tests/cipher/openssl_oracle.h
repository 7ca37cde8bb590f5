#pragma once

// AES through OpenSSL's EVP interface, without padding: the independent
// reference the cipher is checked against.

#include "test_support.h"

// CBC over whole blocks with a 16-, 24- or 32-byte key.
Bytes OpensslCbc(bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& data);
// ECB over whole blocks (each block on its own).
Bytes OpensslEcb(bool encrypt, const Bytes& key, const Bytes& data);
