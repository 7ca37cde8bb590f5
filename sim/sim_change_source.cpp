/*
 * Relays each bus change to the controller's callback, either directly or through the post
 * function. A posted call holds the callback only weakly.
 */
#include "sim/sim_change_source.h"

SimChangeSource::SimChangeSource(SimBus& bus, Post post) : bus_(bus), post_(std::move(post)) {}

SimChangeSource::~SimChangeSource() {
  if (listener_ != 0) bus_.Unsubscribe(listener_);
}

bool SimChangeSource::Start(std::function<void()> onChange) {
  if (startFails_) return false;
  onChange_ = std::make_shared<std::function<void()>>(std::move(onChange));
  if (listener_ == 0) listener_ = bus_.Subscribe([this] { Changed(); });
  return true;
}

void SimChangeSource::Changed() {
  if (!post_) {
    // A local owner: the callback may call Start and replace it.
    const auto onChange = onChange_;
    (*onChange)();
    return;
  }
  // After Start has replaced the callback, or after the source is destroyed, the old pointer has
  // expired, so a late posted call does nothing.
  post_([weak = std::weak_ptr<std::function<void()>>(onChange_)] {
    if (const auto onChange = weak.lock()) (*onChange)();
  });
}
