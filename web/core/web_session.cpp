#include "web_session.h"

#include <emscripten.h>
#include <emscripten/val.h>

#include <cstdio>
#include <sstream>

#include "field_ranges.h"
#include "params/value_fields.h"
#include "params/value_input.h"
#include "sim/sim_adapter.h"
#include "sim/sim_change_source.h"
#include "sim/sim_servo.h"

using emscripten::val;

namespace {

val Ui() { return val::module_property("servoUi"); }

// The log's two calls come between the update's records, where embind's
// lookup of the module property and the method by name costs more than
// the rest of the record's work; these go straight to the page.
EM_JS(void, js_append_line, (const char* text, int size), {
  Module.servoUi.appendLine(UTF8ToString(text, size));
});
EM_JS(void, js_replace_last_line, (const char* text, int size), {
  Module.servoUi.replaceLastLine(UTF8ToString(text, size));
});

std::string OutcomeText(const ProcedureOutcome& outcome) {
  std::ostringstream text;
  text << outcome;
  return text.str();
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string Number(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

std::string ValueJson(const FieldValue& value) {
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
  if (const double* d = std::get_if<double>(&value)) return Number(*d);
  return Quoted(std::get<std::string>(value));
}

std::string ControlJson(const FieldControl& c) {
  static const char* const types[] = {"bar", "number", "choice", "switch"};
  std::string out = "{\"type\":" + Quoted(types[static_cast<int>(c.type)]);
  out += ",\"min\":" + Number(c.min) + ",\"max\":" + Number(c.max);
  out += ",\"factor\":" + Number(c.factor) + ",\"step\":" + Number(c.step) + ",\"choices\":[";
  for (std::size_t i = 0; i < c.choices.size(); ++i)
    out += (i ? "," : "") + Quoted(c.choices[i]);
  return out + "]}";
}

// The confirmation dialog: the core waits while the page asks.
EM_ASYNC_JS(int, js_confirm_model, (const char* question), {
  return (await Module.servoUi.confirmModel(UTF8ToString(question))) ? 1 : 0;
});

constexpr const char* kFirmwareFolder = "/firmware";

// Bytes or a promise of them; nothing is written when they never came.
EM_ASYNC_JS(void, js_write_firmware, (const char* path, emscripten::EM_VAL bytes), {
  try {
    const data = await Emval.toValue(bytes);
    if (data) FS.writeFile(UTF8ToString(path), data);
  } catch (e) {
  }
});

EM_JS(void, js_make_folder, (const char* path), {
  try { FS.mkdir(UTF8ToString(path)); } catch (e) { /* there already */ }
});

}  // namespace

WebSession::WebSession(bool simulated) {
  std::vector<std::unique_ptr<DeviceChangeSource>> sources;
  HidBackend* backend = nullptr;
  if (simulated) {
    sim_ = std::make_unique<Sim>();
    sim_->adapter = &sim_->bus.AddAdapter();
    sim_->adapter->PlugServo(SimServo(3));
    sim_->backend = std::make_unique<SimBackend>(sim_->bus);
    // A plug from the demo controls may come while the core is busy with
    // nothing else, but it is told after the handler all the same.
    sources.push_back(std::make_unique<SimChangeSource>(
        sim_->bus, [this](std::function<void()> call) { posted_.push_back(std::move(call)); }));
    backend = sim_->backend.get();
  } else {
    jsBackend_ = std::make_unique<JsBackend>();
    auto changes = std::make_unique<JsChangeSource>();
    changes_ = changes.get();
    sources.push_back(std::move(changes));
    backend = jsBackend_.get();
  }
  Transactions::PauseFn pause = simulated ? Transactions::PauseFn([](int) {}) : JsSleep;
  servo_ = std::make_unique<ServoLink>(link_, *backend, std::move(sources), *this, blockImage_,
                                       std::move(pause));
  servo_->jv1.SetPost([this](std::function<void()> call) { posted_.push_back(std::move(call)); });
  if (!simulated) {
    auto retry = std::make_unique<JsChangeSource>();
    retry_ = retry.get();
    servo_->jv1.SetRetrySource(std::move(retry));
  }
  FirmwareUpdate::Hooks hooks;
  hooks.readCommand = [this] { servo_->commands.imgReadClick(); };
  hooks.deviceWatcher = &servo_->jv1;
  update_ = std::make_unique<FirmwareUpdate>(link_, servo_->io, xs1_, *this, std::move(hooks));
}

// The link gives its adapter up before the backend it came from goes.
WebSession::~WebSession() {
  update_.reset();
  servo_.reset();
}

void WebSession::RunPosted() {
  while (!posted_.empty()) {
    auto call = std::move(posted_.front());
    posted_.pop_front();
    call();
  }
}

void WebSession::Start() {
  if (sim_) sim_->bus.Plug(*sim_->adapter);
  servo_->jv1.Start();
  RunPosted();
}

void WebSession::PollTick() {
  servo_->poll.tmr1Timer();
  RunPosted();
}

void WebSession::DevicesChanged() {
  if (changes_) changes_->Changed();
  RunPosted();
}

void WebSession::RetryTick() {
  if (retry_) retry_->Changed();
  RunPosted();
}

std::string WebSession::Finished(const ProcedureOutcome& outcome) {
  const std::string result = OutcomeText(outcome);
  RunPosted();
  return result;
}

std::string WebSession::Read() { return Finished(servo_->commands.imgReadClick()); }

std::string WebSession::Write() { return Finished(servo_->commands.img5Click()); }

std::string WebSession::Default() { return Finished(servo_->commands.vgcrnrbtnCornerButton9Click()); }

std::string WebSession::UpdateFirmware(val bytes, const std::string& name) {
  // The core loads firmware from a path, as the window's file dialog gives
  // it; the picked file's bytes go into the module's memory file system
  // when the update asks for the file.
  std::string base = name.substr(name.find_last_of('/') + 1);
  if (base.empty() || base == "." || base == "..") base = "firmware.sfw";
  js_make_folder(kFirmwareFolder);
  firmwarePath_ = std::string(kFirmwareFolder) + "/" + base;
  firmwareBytes_ = std::move(bytes);
  const std::string result = OutcomeText(update_->imgUPFClick());
  std::remove(firmwarePath_.c_str());
  firmwarePath_.clear();
  firmwareBytes_ = val::undefined();
  RunPosted();
  return result;
}

std::string WebSession::Fields(int kind) const {
  const std::vector<Field> fields = kind == 4 ? DescribeKind4(editor4_) : DescribeKind3(editor3_);
  std::string out = "[";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    const FieldControl control = kind == 4 ? ControlFor4(f.key) : ControlFor3(f.key, editor3_);
    out += i ? "," : "";
    out += "{\"key\":" + Quoted(f.key) + ",\"name\":" + Quoted(f.name) +
           ",\"text\":" + Quoted(f.text) + ",\"value\":" + ValueJson(f.value) +
           ",\"unit\":" + Quoted(f.unit) + ",\"inUse\":" + (f.inUse ? "true" : "false") +
           ",\"control\":" + ControlJson(control) + "}";
  }
  return out + "]";
}

namespace {

template <class Values, class Apply>
std::string SetOne(Values& values, const SettingChange& change, Apply apply) {
  // All or nothing: a refused value leaves the editor as it was.
  Values changed = values;
  std::string why = apply(std::vector<SettingChange>{change}, changed);
  if (why.empty()) values = changed;
  return why;
}

}  // namespace

std::string WebSession::Set(int kind, const SettingChange& change) {
  std::string why = kind == 4 ? SetOne(editor4_, change, ApplySettings4)
                              : SetOne(editor3_, change, ApplySettings3);
  if (why.empty()) EditorChanged(kind);
  return why;
}

std::string WebSession::SetBool(int kind, const std::string& key, bool value) {
  return Set(kind, {key, value, false});
}

std::string WebSession::SetNumber(int kind, const std::string& key, double value) {
  return Set(kind, {key, value, false});
}

std::string WebSession::SetWord(int kind, const std::string& key, const std::string& value) {
  return Set(kind, {key, value, false});
}

void WebSession::OpenSettings(const std::string& bytes) {
  // As the window loads a file: up to 95 bytes over the start of the block
  // image, the rest as it was; shown on the page of the servo's kind.
  const std::size_t n = std::min(bytes.size(), kParameterBlockSize);
  std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.data()), n, blockImage_.begin());
  if (link_.ServoKind == LinkState::Kind::Kind3 || link_.ServoKind == LinkState::Kind::Kind4)
    ShowBlock(link_.ServoKind, blockImage_);
}

std::vector<std::uint8_t> WebSession::SaveSettings() {
  ParameterBlock block = blockImage_;
  if (link_.ServoKind == LinkState::Kind::Kind3 || link_.ServoKind == LinkState::Kind::Kind4)
    PatchBlock(link_.ServoKind, block);
  blockImage_ = block;
  return {block.begin(), block.end()};
}

void WebSession::SimSetServoKind(int kind) {
  if (!sim_) return;
  sim_->adapter->PlugServo(SimServo(kind));
}

void WebSession::SimPlugAdapter(bool plugged) {
  if (!sim_) return;
  if (plugged && !sim_->adapter->Plugged()) sim_->bus.Plug(*sim_->adapter);
  if (!plugged && sim_->adapter->Plugged()) sim_->bus.Unplug(*sim_->adapter);
  RunPosted();
}

void WebSession::SimPlugServo(bool plugged) {
  if (!sim_) return;
  if (plugged)
    sim_->adapter->PlugServo();
  else
    sim_->adapter->UnplugServo();
}

void WebSession::EditorChanged(int kind) { Ui().call<void>("editorChanged", kind); }

void WebSession::AppendLine(const std::string& line) {
  js_append_line(line.data(), static_cast<int>(line.size()));
}
void WebSession::ClearLog() { Ui().call<void>("clearLog"); }
void WebSession::ShowConnection(bool connected) { Ui().call<void>("showConnection", connected); }

void WebSession::SetIdentityLabel(IdentityLabel label, const std::string& text) {
  static const char* const names[] = {"name3", "manufacture3", "firmware3",
                                      "name4", "manufacture4", "firmware4"};
  Ui().call<void>("identity", std::string(names[static_cast<int>(label)]), text);
}

void WebSession::SetPollTimer(bool running) { Ui().call<void>("pollTimer", running); }

void WebSession::SelectPage(LinkState::Kind kind) {
  Ui().call<void>("selectPage", kind == LinkState::Kind::Kind4 ? 4 : 3);
}

void WebSession::SetDefaultEnabled(bool enabled) { Ui().call<void>("defaultEnabled", enabled); }

void WebSession::ShowBlock(LinkState::Kind kind, const ParameterBlock& block) {
  if (kind == LinkState::Kind::Kind3) editor3_ = BlockToValues3(block);
  if (kind == LinkState::Kind::Kind4) editor4_ = BlockToValues4(block);
  if (kind == LinkState::Kind::Kind3 || kind == LinkState::Kind::Kind4)
    EditorChanged(KindNumber(kind));
}

void WebSession::PatchBlock(LinkState::Kind kind, ParameterBlock& block) {
  if (kind == LinkState::Kind::Kind3) ValuesToBlock3(editor3_, block);
  if (kind == LinkState::Kind::Kind4) ValuesToBlock4(editor4_, block);
}

void WebSession::ReplaceLastLine(const std::string& line) {
  js_replace_last_line(line.data(), static_cast<int>(line.size()));
}

void WebSession::LetWindowPaint() { JsLetPagePaint(); }

bool WebSession::ChooseFirmwareFile(std::string& path) {
  // The page asks for the file before the update starts (a file chooser
  // needs the click's user gesture); no file is a cancelled dialog. The
  // browser reads the file meanwhile, while the boot loader is asked. Bytes
  // that never came leave no file, which the loader reports as unreadable.
  if (firmwarePath_.empty()) return false;
  js_write_firmware(firmwarePath_.c_str(), firmwareBytes_.as_handle());
  path = firmwarePath_;
  return true;
}

bool WebSession::ConfirmModel(const std::string& question) {
  return js_confirm_model(question.c_str()) != 0;
}
