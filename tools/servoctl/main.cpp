// servoctl: the servo programmer on the command line, for scripts and for
// setting up many servos alike. The same link and procedures as the window.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>

#include "invocation.h"
#include "output.h"
#include "sim_setup.h"
#include "block_files.h"

namespace {

// A command of the command line: its name, its help texts and the function that runs it with the
// parsed Invocation.
struct Verb {
  const char* name;
  const char* args;  // shown in the usage line
  // main also reads -2, which only gang uses: a sub-command name, then that sub-command's files.
  int files;         // file arguments it takes; -1: one, then KEY=VALUE...
  const char* summary;
  const char* details;
  int (*run)(const Invocation&);
};

// FindVerb searches in this order and the general help lists in this order; 'servoctl COMMAND
// --help' prints each entry's details as they stand.
const Verb kVerbs[] = {
    {"list", "", 0, "List the adapters present.",
     "Shows each adapter's device path, product string and mode, and whether\n"
     "you may open it (with the udev hint when not). --json for JSON.",
     RunList},
    {"info", "", 0, "Wait for a servo and show its identity.",
     "Waits at most --wait seconds (default 5) for a servo and prints its kind,\n"
     "firmware version, name and production date. --json for JSON.",
     RunInfo},
    {"read", "FILE.svo", 1, "Save the servo's settings to a file.",
     "Reads the servo's 95-byte parameter block and saves it as FILE.svo. The\n"
     "file is replaced only once the whole block is written.",
     RunRead},
    {"write", "FILE.svo", 1, "Write a settings file to the servo and verify it.",
     "Takes the settings the editor owns from FILE.svo, writes them over the\n"
     "servo's own block (every other byte stays as the servo has it), reads the\n"
     "block back and compares: prints \"verified\", or names the differing bytes\n"
     "and exits 1.",
     RunWrite},
    {"defaults", "", 0, "Make the servo restore its factory settings.",
     "Asks for confirmation on the terminal unless --yes is given; without a\n"
     "terminal --yes is required. Only kind-3 servos made in May 2020 or later\n"
     "can restore their factory settings.",
     RunDefaults},
    {"update", "FILE.sfw", 1, "Update the servo's firmware.",
     "Runs the firmware update with FILE.sfw. Shows a progress bar on a terminal\n"
     "and plain percentage lines otherwise. When the servo's model cannot be\n"
     "determined it asks on the terminal; without a terminal it refuses unless\n"
     "--yes is given.\n\n"
     "With --keep-settings it first reads the servo's settings and saves them\n"
     "in the current folder (servo-settings-before-update-*.svo, named on\n"
     "standard output), then updates, waits for the servo to be found again\n"
     "(at most --wait seconds), writes the settings the editor owns back and\n"
     "verifies them, reporting each step; the saved file is then removed. If\n"
     "the update fails, or the servo comes back of another kind or not at all,\n"
     "it says so, exits 1 and leaves the saved file.",
     RunUpdate},
    {"show", "FILE.svo", 1, "Show a settings file in words and units.",
     "Prints every setting of FILE.svo as the editor shows it. --kind 3 (default)\n"
     "or --kind 4 says which servo the file is for. --json for JSON.",
     RunShow},
    {"diff", "A.svo B.svo", 2, "Show the settings that differ between two files.",
     "Prints each setting that differs, with both values. Exits 0 when the files\n"
     "set the same values and 1 when they differ, as diff does. --kind as for\n"
     "show. --json for JSON.",
     RunDiff},
    {"import", "FILE.json OUT.svo", 2, "Make a settings file from JSON.",
     "Reads settings in the JSON that 'show --json' prints and writes them as\n"
     "OUT.svo. That JSON carries the whole block in \"bytes\", so show --json\n"
     "followed by import gives back the same 95 bytes. A JSON of your own may\n"
     "hold only some settings, each as its bare value ({\"settings\": {\"angle\":\n"
     "100, \"soft_start\": true}}); without \"bytes\" the other bytes come from\n"
     "--base FILE.svo, which is then required. The kind is the JSON's \"kind\",\n"
     "else --kind 3 or --kind 4; one of them is required with --base and\n"
     "whenever settings are set on the JSON's bytes, as a settings file does\n"
     "not record its servo's kind (\"bytes\" alone are written as they are).\n"
     "Unknown keys, a key given twice in one object, values of the wrong type\n"
     "and values out of range are refused, naming the key and the range; files\n"
     "over 64 KiB are refused unread. When no value differs from the base,\n"
     "OUT.svo is the base byte for byte; else the settings are written as the\n"
     "window's Save writes them.",
     RunImport},
    {"set", "FILE.svo KEY=VALUE...", -1, "Change settings in a settings file.",
     "Sets each KEY (the keys of 'show --json': angle, neutral, damping,\n"
     "pwm_power, sensitivity, signal_mode, pulse_range, soft_start, inversion,\n"
     "lost_signal, overload_protection, level1_time ... level3_pwm; for --kind 4\n"
     "pwm_power, proptl, inversion) to VALUE and writes the file, replacing it\n"
     "only once all is written; -o OUT.svo writes there instead. Switches take\n"
     "on or off, percentages and seconds take numbers (pwm_power=60), words\n"
     "take the window's words (signal_mode='Narrow Band'). A value out of range\n"
     "is refused with the range. The bytes are those the window writes for the\n"
     "same values; a changed signal mode rescales the angle as the window does,\n"
     "unless angle is given too.\n\n"
     "--kind 3 or --kind 4 is required: a settings file does not record its\n"
     "servo's kind, and a key sets other bytes on the other kind.",
     RunSet},
    {"batch", "FILE.svo", 1, "Write one settings file to a line of servos.",
     "Waits for a servo, writes and verifies FILE.svo, says \"done, next\", waits\n"
     "for the servo to be taken out and the next one put in. Ctrl-C ends the run\n"
     "between servos. Ends with a summary (--json for JSON); exits 1 if any\n"
     "servo failed.",
     RunBatch},
    {"gang", "COMMAND [FILE]", -2, "Run a command on every adapter at once.",
     "COMMAND is write FILE.svo, defaults, update FILE.sfw [--keep-settings] or\n"
     "info. Each free adapter with a servo runs it on its own, all at the same\n"
     "time; one that fails never stops the others. Standard error shows a line\n"
     "per adapter (updated in place on a terminal, a plain line per event\n"
     "otherwise); a table (--json: JSON) ends it. Adapters in use by another\n"
     "program, or without a servo within --wait, are skipped. Ctrl-C starts no\n"
     "new work and lets every write or update already running finish; a second\n"
     "says what is still running; a third ends at once. defaults asks once, or\n"
     "takes --yes; update refuses a servo whose model cannot be determined\n"
     "unless --yes is given. Exits 0 only when every adapter that ran succeeded.",
     RunGang},
};

// What gang runs on each adapter, with its file arguments.
struct GangCommand {
  const char* name;
  int files;
};
// The sub-commands gang accepts, with the file arguments each takes; main checks the count once
// the name is matched.
const GangCommand kGangCommands[] = {{"write", 1}, {"defaults", 0}, {"update", 1}, {"info", 0}};

const char* const kHelpSummary = "Show this help, or a command's.";

// A linear search by exact name, so "List" is unknown; nullptr becomes a usage error in main.
const Verb* FindVerb(const QString& name) {
  for (const Verb& v : kVerbs)
    if (name == QLatin1String(v.name)) return &v;
  return nullptr;
}

QString GeneralHelp() {
  QString text =
      "Usage: servoctl [options] COMMAND [FILE...]\n\n"
      "Programs digital RC servos through the USB programming adapter.\n\n"
      "Commands:\n";
  for (const Verb& v : kVerbs)
    text += QString("  %1 %2\n").arg(QString(v.name) + " " + v.args, -26).arg(v.summary);
  // help is not in kVerbs, so it is added here, last, in the same column.
  text += QString("  %1 %2\n").arg("help [COMMAND]", -26).arg(kHelpSummary);
  text +=
      "\n'servoctl help COMMAND' or 'servoctl COMMAND --help' tells more.\n\n"
      "Exit status: 0 done, 1 failed (one line on standard error says why),\n"
      "2 bad usage.\n\n";
  return text;
}

// The parser knows every option for every command; main itself refuses the ones that do not belong
// to the command given.
void AddOptions(QCommandLineParser& parser) {
  // The defaults given here ("5" for --wait, "3" for --kind and --sim-kind, "1" for the sim
  // counts, "0" for the pace) are what parser.value returns when the option is absent, so those
  // values are parsed on every run.
  parser.addOptions({
      {{"h", "help"}, "Show this help."},
      {"json", "Print the result as JSON (list, info, show, diff, batch, gang)."},
      {"wait", "Wait at most SECONDS for a servo (default 5).", "SECONDS", "5"},
      {"yes", "Do not ask; answer yes (defaults, update)."},
      {"keep-settings",
       "Update: read the servo's settings first and write them back after the update."},
      {"kind",
       "Read files as settings of a kind-3 or kind-4 servo: show and diff (default 3); "
       "set and import need it, as a file does not record its servo's kind.",
       "KIND", "3"},
      {"base", "Import: the settings file that gives the bytes a JSON does not.", "FILE"},
      {{"o", "output"}, "Set: write the result to FILE instead of over the input.", "FILE"},
      {"verbose", "Also print the program's status log lines on standard error."},
      {"adapter",
       "Use this adapter: its path or its number in 'servoctl list' (info, read, write, "
       "defaults, update, batch). Without it, the first one that opens.",
       "NAME"},
      {"sim", "Run against the simulated adapter instead of real hardware."},
      {"sim-kind", "Simulated servo's kind: 2, 3 or 4 (default 3).", "KIND", "3"},
      {"sim-block", "Simulated servo's 95-byte block from a .svo file.", "FILE"},
      {"sim-no-adapter", "Simulate no adapter plugged in."},
      {"sim-no-servo", "Simulate an adapter with no servo behind it."},
      {"sim-refuse-open", "Simulate an adapter the system refuses to open."},
      {"sim-product", "Simulated adapter's product string.", "TEXT"},
      {"sim-fault",
       "Inject a fault: silent (the adapter answers nothing), fail-write or fail-read "
       "(the next report sent or answer read fails), bad-status (answers carry status 0); "
       "each optionally with :COMMAND to hit only that command, in decimal: 138 identify, "
       "205 read block, 203 write block, 90 restore defaults, 128 boot query, 129 mask "
       "exchange, 130 update record, 131 boot exit, 144 adapter mode write, 145 adapter "
       "mode read. Or stuck-byte:OFFSET (0 to 94): a block byte the servo will not change; "
       "in-use: another program holds the adapter; pull:N: the adapter is pulled out at the "
       "Nth report from now, unannounced; chaos:SEED: a fifth of the answers dropped, late, "
       "garbled or preceded by a stray report, the same for the same seed; "
       "interrupt:COMMAND: Ctrl-C (SIGINT) arrives as that command is first sent; "
       "terminate:COMMAND: SIGTERM arrives so; "
       "replug:COMMAND: the adapter is pulled and put back, unannounced, right after that "
       "command is first sent. Repeatable.",
       "FAULT"},
      {"sim-reset-on-update",
       "The simulated servo takes its factory settings when its firmware is updated."},
      {"sim-kind-after-update",
       "The simulated servo comes back from a firmware update as a servo of this kind.", "KIND"},
      {"sim-servos", "Batch: how many servos come down the simulated line.", "N", "1"},
      {"sim-fail-servo", "Batch: the Nth simulated servo refuses writes. Repeatable.", "N"},
      {"sim-adapters", "How many simulated adapters, each with a servo (default 1).", "N", "1"},
      {"sim-adapter-fault",
       "A fault of the Nth simulated adapter only, as N=FAULT (FAULT as for --sim-fault). "
       "Repeatable.",
       "N=FAULT"},
      {"sim-adapter-kind", "The kind of the Nth simulated adapter's servo, as N=KIND. Repeatable.",
       "N=KIND"},
      {"sim-pace-ms",
       "The simulated adapter and servo take this long over each report, as real ones do "
       "(default 0: at once).",
       "MS", "0"},
  });
}

// Both ends are inclusive. On any failure out is left as it was and false is returned. Example:
// "5" in 0 to 86400 gives 5; "5.5" or "-1" fails.
bool ToInt(const QString& text, int low, int high, int& out) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

namespace {
// The command running, for the last word on an exception.
const char* g_running = "start-up";
}  // namespace

// Whatever throws ends here, not in std::terminate: the stack unwinds, so
// the decrypted firmware's temporary file is removed, and the user is told
// what failed.
int main(int argc, char** argv) try {
  // The application object comes first: QCoreApplication::arguments below reads the command line
  // from it.
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("servoctl");
  QCommandLineParser parser;
  // An option written with one dash, such as -json, is read as the long option, not as a row of
  // one-letter ones.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  AddOptions(parser);
  // An unknown option or a missing value ends as a usage error before any command runs.
  if (!parser.parse(QCoreApplication::arguments()))
    return UsageError(parser.errorText().toStdString());

  QStringList positional = parser.positionalArguments();
  // "servoctl help [COMMAND]" is "servoctl [COMMAND] --help".
  bool help = parser.isSet("help");
  // "help" is taken off so that what follows is checked as an ordinary command name.
  if (!positional.isEmpty() && positional[0] == "help") {
    positional.removeFirst();
    help = true;
  }
  // With nothing after the options, --help or help gives the general help; anything else is a
  // usage error.
  if (positional.isEmpty()) {
    if (help) {
      // Qt's own help text supplies the option list; section from the third line on drops its
      // first two lines, which GeneralHelp replaces.
      std::fputs(qPrintable(GeneralHelp() + parser.helpText().section('\n', 2)), stdout);
      return kExitOk;
    }
    return UsageError("no command given");
  }
  // Reached when a second "help" follows the first, as in servoctl help help.
  if (help && positional[0] == "help") {
    std::printf("Usage: servoctl help [COMMAND]\n\n%s\n\n"
                "Without COMMAND, lists the commands and options; with one, tells what\n"
                "that command does, as 'servoctl COMMAND --help' does.\n",
                kHelpSummary);
    return kExitOk;
  }
  const Verb* verb = FindVerb(positional[0]);
  if (!verb) return UsageError("unknown command '" + positional[0].toStdString() + "'");
  // Help for one command: its usage, summary and details, then the same option list as the general
  // help.
  if (help) {
    std::printf("Usage: servoctl [options] %s %s\n\n%s\n\n%s\n", verb->name, verb->args,
                verb->summary, verb->details);
    std::printf("\n%s", qPrintable(parser.helpText().section('\n', 2)));
    return kExitOk;
  }

  // Filled step by step below; the verb's run function takes it once every check has passed.
  Invocation in;
  in.command = positional[0];
  // Every positional after the command name; verbs other than gang and set must have exactly their
  // count, so "diff a.svo" fails.
  in.files = positional.mid(1);
  // For gang the first file argument is the sub-command: "gang update fw.sfw" leaves gangCommand
  // "update" and files ["fw.sfw"]. The names in kGangCommands differ, so at most one matches.
  if (verb->files == -2) {
    const GangCommand* sub = nullptr;
    if (!in.files.isEmpty())
      for (const GangCommand& g : kGangCommands)
        if (in.files[0] == QLatin1String(g.name)) sub = &g;
    // With no argument after gang, sub stays nullptr and this is the error.
    if (!sub) return UsageError("gang takes write FILE.svo, defaults, update FILE.sfw or info");
    in.gangCommand = in.files[0];
    in.files = in.files.mid(1);
    // The count is the matched sub-command's, so "gang info x.svo" fails because info takes none.
    if (in.files.size() != sub->files)
      return UsageError(std::string("gang ") + sub->name + " takes " +
                        std::to_string(sub->files) + " file argument" +
                        (sub->files == 1 ? "" : "s"));
  } else if (verb->files < 0) {
    // For -1 the first argument is the file and the rest are KEY=VALUE. "set a.svo angle=100
    // inversion=on" gives files ["a.svo"] and settings ["angle=100", "inversion=on"]. The settings
    // themselves are not checked here.
    if (in.files.isEmpty())
      return UsageError(std::string(verb->name) + " takes a file argument: " + verb->args);
    in.settings = in.files.mid(1);
    in.files = in.files.mid(0, 1);
  } else if (in.files.size() != verb->files)
    return UsageError(std::string(verb->name) + " takes " + std::to_string(verb->files) +
                      " file argument" + (verb->files == 1 ? "" : "s") + ": " + verb->args);
  // Switches take no value: isSet alone says whether each was given.
  in.json = parser.isSet("json");
  in.yes = parser.isSet("yes");
  in.session.verbose = parser.isSet("verbose");
  if (!ToInt(parser.value("wait"), 0, 86400, in.session.waitSeconds))
    return UsageError("--wait takes whole seconds from 0 to 86400");
  // The default "3" always parses, so kindGiven records separately whether --kind was given, for
  // set and import, which need it.
  if (!ToInt(parser.value("kind"), 3, 4, in.fileKind)) return UsageError("--kind is 3 or 4");
  in.kindGiven = parser.isSet("kind");
  in.keepSettings = parser.isSet("keep-settings");
  // gang update counts too, so --keep-settings reaches each adapter's update.
  const bool updating = in.command == "update" || in.gangCommand == "update";
  if (in.keepSettings && !updating) return UsageError("--keep-settings is for update");
  in.session.adapter = parser.value("adapter").toStdString();
  // An empty value is refused rather than taken as no adapter.
  if (parser.isSet("adapter") && in.session.adapter.empty())
    return UsageError("--adapter takes a path or a number from 'servoctl list'");
  static const char* const kTalkToAServo[] = {"info", "read", "write", "defaults", "update",
                                              "batch"};
  // gang is left out of the list because it uses every adapter; any other command with --adapter
  // is a usage error.
  if (parser.isSet("adapter") &&
      std::find_if(std::begin(kTalkToAServo), std::end(kTalkToAServo), [&](const char* v) {
        return in.command == QLatin1String(v);
      }) == std::end(kTalkToAServo))
    return UsageError("--adapter is for the commands that talk to a servo (gang uses every one)");
  in.base = parser.value("base");
  in.output = parser.value("output");
  // Each option that belongs to one command is refused on the others.
  if (!in.base.isEmpty() && in.command != "import") return UsageError("--base is for import");
  if (!in.output.isEmpty() && in.command != "set") return UsageError("--output is for set");

  // Every --sim-* value is checked here, before the command runs, and gathered into a SimSetup
  // that goes on in the session.
  if (parser.isSet("sim")) {
    SimSetup sim;
    if (!ToInt(parser.value("sim-kind"), 2, 4, sim.kind)) return UsageError("--sim-kind is 2, 3 or 4");
    if (parser.isSet("sim-block")) {
      std::string error;
      // A bad block file is a failure, not a usage error: Fail carries the reader's message.
      sim.block = ReadBlockFile(parser.value("sim-block"), error);
      if (!sim.block) return Fail(error);
    }
    sim.adapter = !parser.isSet("sim-no-adapter");
    sim.servo = !parser.isSet("sim-no-servo");
    sim.refuseOpen = parser.isSet("sim-refuse-open");
    if (parser.isSet("sim-product")) sim.product = parser.value("sim-product").toStdString();
    // Each repeated --sim-fault is checked by ValidSimFault and kept in order.
    for (const QString& fault : parser.values("sim-fault")) {
      if (!ValidSimFault(fault.toStdString()))
        return UsageError("--sim-fault: cannot make sense of '" + fault.toStdString() + "'");
      sim.faults.push_back(fault.toStdString());
    }
    sim.resetOnUpdate = parser.isSet("sim-reset-on-update");
    // Read only when given, so an absent option leaves SimSetup's own value.
    if (parser.isSet("sim-kind-after-update") &&
        !ToInt(parser.value("sim-kind-after-update"), 2, 4, sim.kindAfterUpdate))
      return UsageError("--sim-kind-after-update is 2, 3 or 4");
    // The bounds here and below are those each message states: 1 to 10000 servos, 1 to 64
    // adapters, 0 to 1000 milliseconds.
    if (!ToInt(parser.value("sim-servos"), 1, 10000, sim.servos))
      return UsageError("--sim-servos takes a number from 1 to 10000");
    for (const QString& n : parser.values("sim-fail-servo")) {
      int number = 0;
      if (!ToInt(n, 1, 10000, number)) return UsageError("--sim-fail-servo takes a servo number");
      sim.failingServos.push_back(number);
    }
    // Parsed before the numbered options, because numbered bounds N by sim.adapters.
    if (!ToInt(parser.value("sim-adapters"), 1, 64, sim.adapters))
      return UsageError("--sim-adapters takes a number from 1 to 64");
    // Splits N=VALUE and returns N. It returns 0 when no '=' comes after at least one character,
    // or when N is outside 1 to sim.adapters. With 3 adapters, "2=silent" gives 2 and value
    // "silent"; "=silent" and "5=silent" give 0.
    const auto numbered = [&sim](const QString& text, QString& value) {
      const qsizetype equals = text.indexOf('=');
      int number = 0;
      if (equals <= 0 || !ToInt(text.left(equals), 1, sim.adapters, number)) return 0;
      value = text.mid(equals + 1);
      return number;
    };
    for (const QString& text : parser.values("sim-adapter-fault")) {
      QString fault;
      // n of 0 covers every malformed N, and the whole text is quoted back.
      const int n = numbered(text, fault);
      if (n == 0 || !ValidSimFault(fault.toStdString()))
        return UsageError("--sim-adapter-fault: cannot make sense of '" + text.toStdString() +
                          "' (N=FAULT, N from 1 to --sim-adapters)");
      // An adapter may collect several faults; each is appended.
      sim.adapterFaults[n].push_back(fault.toStdString());
    }
    for (const QString& text : parser.values("sim-adapter-kind")) {
      QString kind;
      const int n = numbered(text, kind);
      int k = 0;
      if (n == 0 || !ToInt(kind, 2, 4, k))
        return UsageError("--sim-adapter-kind: cannot make sense of '" + text.toStdString() +
                          "' (N=KIND, KIND 2, 3 or 4)");
      // A later N=KIND for the same adapter replaces the earlier one.
      sim.adapterKinds[n] = k;
    }
    if (!ToInt(parser.value("sim-pace-ms"), 0, 1000, sim.paceMs))
      return UsageError("--sim-pace-ms takes milliseconds from 0 to 1000");
    // Copied into the session only when every sim option parsed; any failure above has already
    // returned.
    in.session.sim = sim;
  } else {
    // Without --sim, each simulation option is refused instead of being silently ignored.
    for (const char* option : {"sim-kind", "sim-block", "sim-no-adapter", "sim-no-servo",
                               "sim-refuse-open", "sim-product", "sim-fault", "sim-servos",
                               "sim-fail-servo", "sim-reset-on-update", "sim-kind-after-update",
                               "sim-adapters", "sim-adapter-fault", "sim-adapter-kind",
                               "sim-pace-ms"})
      if (parser.isSet(option))
        return UsageError(std::string("--") + option + " needs --sim");
  }
  // Set just before the command runs, so an exception names the command; before this it names
  // start-up.
  g_running = verb->name;
  // The command's own exit status is main's.
  return verb->run(in);
} catch (const std::exception& error) {
  // A thrown exception becomes a failure naming the command and the exception's text, as in
  // "update failed: ...".
  return Fail(std::string(g_running) + " failed: " + error.what());
} catch (...) {
  // Anything thrown that is not a std::exception has no text to give.
  return Fail(std::string(g_running) + " failed: an unknown error");
}
