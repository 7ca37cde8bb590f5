// The session as the page sees it (embind). Calls that talk to the adapter
// may suspend and then return a Promise: the page awaits every call.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <limits>

#include "params/editor_texts.h"
#include "web_session.h"

using namespace emscripten;

namespace {

val SaveSettingsBytes(WebSession& session) {
  const std::vector<std::uint8_t> bytes = session.SaveSettings();
  // A copy that outlives the module's memory growing.
  return val::global("Uint8Array").new_(typed_memory_view(bytes.size(), bytes.data()))
      .call<val>("slice");
}

// A typed level as the window's level edits read it; NaN when it is no number.
double ParseLevel(const std::string& text, const std::string& unit) {
  return ParseLevelText(text, unit).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

EMSCRIPTEN_BINDINGS(servo_core) {
  function("parseLevel", &ParseLevel);
  class_<WebSession>("WebSession")
      .constructor<bool>()
      .function("start", &WebSession::Start)
      .function("pollTick", &WebSession::PollTick)
      .function("devicesChanged", &WebSession::DevicesChanged)
      .function("retryTick", &WebSession::RetryTick)
      .function("read", &WebSession::Read)
      .function("write", &WebSession::Write)
      .function("defaults", &WebSession::Default)
      .function("updateFirmware", &WebSession::UpdateFirmware)
      .function("fields", &WebSession::Fields)
      .function("setBool", &WebSession::SetBool)
      .function("setNumber", &WebSession::SetNumber)
      .function("setWord", &WebSession::SetWord)
      .function("openSettings", &WebSession::OpenSettings)
      .function("saveSettings", &SaveSettingsBytes)
      .function("servoKind", &WebSession::ServoKind)
      .function("simulated", &WebSession::Simulated)
      .function("simSetServoKind", &WebSession::SimSetServoKind)
      .function("simPlugAdapter", &WebSession::SimPlugAdapter)
      .function("simPlugServo", &WebSession::SimPlugServo);
}
