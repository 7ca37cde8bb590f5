#pragma once

// How servoctl names adapters: by hidapi path, which stays the same while
// an adapter stays plugged in, or by its number in `servoctl list` (sorted
// by path, from 1), which is quicker to type.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/hid_device.h"

// The adapters present, in list order.
std::vector<HidDeviceInfo> NamedAdapters(HidBackend& backend);

// The path that name (a path or a number) stands for; nullopt with error
// saying what is present when it stands for none.
std::optional<std::string> ResolveAdapter(const std::vector<HidDeviceInfo>& adapters,
                                          const std::string& name, std::string& error);

// A backend that, once an adapter is chosen, shows only that one, so that
// the link takes it and no other. inner must outlive it.
class ChosenAdapterBackend : public HidBackend {
 public:
  explicit ChosenAdapterBackend(HidBackend& inner) : inner_(inner) {}
  // Empty: every adapter, as without a choice.
  void Choose(std::string path) { path_ = std::move(path); }
  HidBackend& Inner() { return inner_; }

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
  OpenResult Open(const std::string& path) override { return inner_.Open(path); }

 private:
  HidBackend& inner_;
  std::string path_;
};
