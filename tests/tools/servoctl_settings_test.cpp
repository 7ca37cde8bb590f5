// servoctl import and set: show --json followed by import gives back every
// byte, a partial JSON needs --base, hostile or wrong JSON (a key given
// twice too) is refused with the key, set and import --base are told the
// servo's kind, and set writes the file whole or not at all.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <random>

#include "servoctl_runner.h"

namespace {

// Each test gets a temporary folder. P names a file inside it, and Write asserts that the file was
// written in full.
class Settings : public ::testing::Test {
 protected:
  QString P(const QString& name) const { return dir.filePath(name); }
  static void Write(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(WriteBytes(path, bytes)) << path.toStdString();
  }
  static QByteArray Read(const QString& path) { return ReadBytes(path); }
  // Builds 95 bytes, each drawn uniformly from 0 to 255 by the given generator. A fixed seed gives
  // the same block on every run.
  static QByteArray RandomBlock(std::mt19937& random) {
    QByteArray block(95, '\0');
    std::uniform_int_distribution<int> byte(0, 255);
    for (char& b : block) b = static_cast<char>(byte(random));
    return block;
  }
  // A block in the standard mode with overload protection on.
  static QByteArray KnownBlock() {
    // Seed 7 fixes the random bytes, so KnownBlock returns identical bytes on every call. The
    // tests rely on this when they call it again to compare against.
    std::mt19937 random(7);
    QByteArray block = RandomBlock(random);
    block[0] = static_cast<char>(0x3B);
    block[1] = static_cast<char>(0xD0);
    block[37] = static_cast<char>(0x80);
    // Levels whose bytes the level edits give back (some time bytes come
    // back one lower, as in the window).
    const char levels[] = {char(204), 10, char(153), 49, 74, 98};
    // The six level bytes sit at offsets 53 to 58.
    for (int i = 0; i < 6; ++i) block[53 + i] = levels[i];
    return block;
  }
  QTemporaryDir dir;
};

// show --json then import, for both kinds and many random blocks, some
// with the JSON's settings edited back to what they were.
TEST_F(Settings, ShowJsonThenImportGivesTheSameBytes) {
  // Seed 19 repeats the same 40 blocks on every run. Even rounds use kind 3 and odd rounds kind 4.
  std::mt19937 random(19);
  for (int i = 0; i < 40; ++i) {
    const QString kind = i % 2 ? "4" : "3";
    const QByteArray block = RandomBlock(random);
    Write(P("a.svo"), block);
    const ServoctlRun show = RunServoctl({"show", "--kind", kind, "--json", P("a.svo")});
    ASSERT_EQ(show.status, 0) << show.err.toStdString();
    Write(P("a.json"), show.out.toUtf8());
    // b.svo is filled with other bytes first, so the comparison below sees what import wrote
    // rather than a leftover block.
    Write(P("b.svo"), "old");
    const ServoctlRun import = RunServoctl({"import", P("a.json"), P("b.svo")});
    ASSERT_EQ(import.status, 0) << import.err.toStdString();
    EXPECT_TRUE(import.out.contains("0 bytes changed")) << import.out.toStdString();
    // Comparing as hex makes a failure print readable bytes.
    ASSERT_EQ(Read(P("b.svo")).toHex(), block.toHex()) << "kind " << kind.toStdString();
  }
}

// Only angle's value is changed in show's JSON; the test expects both byte 4 and byte 5 to become
// 77.
TEST_F(Settings, ImportOfAChangedSettingChangesItsBytes) {
  Write(P("a.svo"), KnownBlock());
  QJsonObject json =
      QJsonDocument::fromJson(RunServoctl({"show", "--json", P("a.svo")}).out.toUtf8()).object();
  QJsonObject settings = json["settings"].toObject();
  QJsonObject angle = settings["angle"].toObject();
  angle["value"] = 77;
  settings["angle"] = angle;
  json["settings"] = settings;
  Write(P("a.json"), QJsonDocument(json).toJson());
  const ServoctlRun run = RunServoctl({"import", P("a.json"), P("b.svo")});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QByteArray out = Read(P("b.svo"));
  EXPECT_EQ(out[4], 77);
  EXPECT_EQ(out[5], 77);
}

// Without --base the partial JSON is refused and no file is made. With --base, angle and
// soft_start are applied, bit 0x10 of byte 37 is set, and bytes 64 onward match the base. The diff
// must then list exactly those two changes. The cast prints base[4] unsigned, so a byte 0xC8 shows
// as 200, not -56.
TEST_F(Settings, PartialJsonTakesTheOtherBytesFromBase) {
  const QByteArray base = KnownBlock();
  Write(P("base.svo"), base);
  Write(P("part.json"), R"({"kind": 3, "settings": {"angle": 100, "soft_start": true}})");

  ServoctlRun run = RunServoctl({"import", P("part.json"), P("out.svo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("has no \"bytes\"") && run.err.contains("--base"))
      << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(P("out.svo")));

  run = RunServoctl({"import", "--base", P("base.svo"), P("part.json"), P("out.svo")});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QByteArray out = Read(P("out.svo"));
  EXPECT_EQ(out[4], 100);
  EXPECT_EQ(out[37] & 0x10, 0x10);
  EXPECT_EQ(out.mid(64), base.mid(64));  // name and the bytes no setting owns
  const ServoctlRun diff = RunServoctl({"diff", P("base.svo"), P("out.svo")});
  EXPECT_EQ(diff.out.toStdString(),
            "Servo Angle: " + std::to_string(quint8(base[4])) + " -> 100\nSoft Start: Off -> On\n");
}

// One JSON that import must refuse, with text its stderr must contain.
struct Refusal {
  const char* name;
  QByteArray json;
  const char* err;
};

// Every case passes --kind 3 and a valid --base, so only the JSON can be at fault. out.svo is
// never removed between cases, so a case that wrongly wrote it would also fail the existence check
// of every case after it.
TEST_F(Settings, ImportRefusesWhatIsNotSettings) {
  const Refusal cases[] = {
      {"not JSON", "{\"settings\": ", "is not JSON: "},
      {"not an object", "[1, 2]", "expected a JSON object"},
      {"unknown top key", R"({"settings": {}, "colour": 1})", "unknown key 'colour'"},
      {"unknown setting", R"({"settings": {"speed": 1}})", "unknown setting 'speed'"},
      {"unknown field key", R"({"settings": {"angle": {"value": 1, "min": 0}}})",
       "unknown key 'min' in setting angle"},
      {"field without value", R"({"settings": {"angle": {"text": "1"}}})", "angle: no \"value\""},
      {"string for a number", R"({"settings": {"angle": "100"}})",
       "angle: expected a number, got a string"},
      {"number for a switch", R"({"settings": {"inversion": 1}})",
       "inversion: expected true or false, got a number"},
      {"null", R"({"settings": {"angle": null}})",
       "angle: expected true or false, a number or a string, got null"},
      {"out of range", R"({"settings": {"damping": 1000}})",
       "damping: 1000 is out of range 50 to 600"},
      {"kind 2", R"({"kind": 2, "settings": {}})", "kind: expected 3 or 4"},
      {"kind-4 key on kind 3", R"({"kind": 3, "settings": {"proptl": 5}})",
       "unknown setting 'proptl'"},
      {"settings not an object", R"({"settings": [1]})",
       "settings: expected an object, got an array"},
      {"file not a string", R"({"file": 1, "settings": {}})", "file: expected a string"},
  };
  Write(P("base.svo"), KnownBlock());
  for (const Refusal& c : cases) {
    Write(P("x.json"), c.json);
    const ServoctlRun run =
        RunServoctl({"import", "--kind", "3", "--base", P("base.svo"), P("x.json"), P("out.svo")});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(run.err.contains(c.err)) << c.name << ": " << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(P("out.svo"))) << c.name;
  }
  // Own bytes that are not a block, and own bytes with --base as well.
  Write(P("x.json"), R"({"bytes": "00ff", "settings": {}})");
  // "00ff" holds 2 bytes where 95 are needed.
  ServoctlRun run = RunServoctl({"import", P("x.json"), P("out.svo")});
  EXPECT_TRUE(run.err.contains("bytes: expected the block's 95 bytes as 190 hex digits"))
      << run.err.toStdString();
  Write(P("x.json"), "{\"bytes\": \"" + KnownBlock().toHex() + "\"}");
  run = RunServoctl({"import", "--base", P("base.svo"), P("x.json"), P("out.svo")});
  EXPECT_TRUE(run.err.contains("carries its own bytes")) << run.err.toStdString();
  // The same own bytes without --base are accepted when --kind 4 is given. The JSON then gets
  // "kind": 3, which --kind 4 contradicts.
  run = RunServoctl({"import", "--kind", "4", P("x.json"), P("out.svo")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();  // no "kind": --kind says
  Write(P("x.json"), "{\"kind\": 3, \"bytes\": \"" + KnownBlock().toHex() + "\"}");
  run = RunServoctl({"import", "--kind", "4", P("x.json"), P("out.svo")});
  EXPECT_TRUE(run.err.contains("is for a kind-3 servo, not kind 4")) << run.err.toStdString();
}

// 70 KiB of 'x' inside the string pushes the file over the 64 KiB bound, even though the JSON
// itself is valid.
TEST_F(Settings, ImportRefusesALargeFileUnparsed) {
  // Valid JSON but over the bound: refused for its size, not parsed.
  QByteArray big = R"({"settings": {}, "file": ")" + QByteArray(70 * 1024, 'x') + "\"}";
  Write(P("big.json"), big);
  Write(P("base.svo"), KnownBlock());
  const ServoctlRun run =
      RunServoctl({"import", "--base", P("base.svo"), P("big.json"), P("out.svo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("is too large for settings: over 64 KiB")) << run.err.toStdString();
}

// Here level1_pwm=60 must give byte 53 = 153. Later, signal_mode sets byte 0 to 0x19, and on kind
// 4 proptl=2.5 is stored as 25 in byte 54.
TEST_F(Settings, SetChangesTheSettingsByKey) {
  Write(P("a.svo"), KnownBlock());
  ServoctlRun run = RunServoctl({"set", "--kind", "3", P("a.svo"), "angle=100", "level1_pwm=60",
                                 "soft_start=on", "-o", P("b.svo")});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(Read(P("a.svo")), KnownBlock());  // -o leaves the input alone
  const QByteArray b = Read(P("b.svo"));
  EXPECT_EQ(b[4], 100);
  EXPECT_EQ(quint8(b[53]), 153);
  EXPECT_EQ(b[37] & 0x10, 0x10);

  // Without -o the file itself is replaced.
  run = RunServoctl({"set", "--kind", "3", P("a.svo"), "signal_mode=Narrow Band"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(quint8(Read(P("a.svo"))[0]), 0x19);

  run = RunServoctl({"set", "--kind", "4", P("a.svo"), "proptl=2.5"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(Read(P("a.svo"))[54], 25);
}

// Each case rewrites a.svo first, so a case that wrongly changed it cannot affect the next one.
// Bad values exit 1; malformed command lines exit 2. One bad setting among several must also leave
// the file unchanged.
TEST_F(Settings, SetRefusesAndLeavesTheFileAsItWas) {
  const struct {
    const char* name;
    QStringList args;
    int status;
    const char* err;
  } cases[] = {
      {"out of range", {"angle=300"}, 1, "angle: 300 is out of range 1 to 255"},
      {"power out of range",
       {"pwm_power=20"},
       1,
       "pwm_power: 20 % is out of range 39.2 to 100.0 %"},
      {"unknown key", {"speed=3"}, 1, "unknown setting 'speed'"},
      {"one bad of several",
       {"angle=10", "damping=10"},
       1,
       "damping: 10 is out of range 50 to 600"},
      {"not KEY=VALUE", {"angle"}, 2, "'angle' is not KEY=VALUE"},
      {"nothing to set", {}, 2, "set takes one KEY=VALUE or more"},
  };
  for (const auto& c : cases) {
    Write(P("a.svo"), KnownBlock());
    const ServoctlRun run = RunServoctl(QStringList{"set", "--kind", "3", P("a.svo")} + c.args);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_TRUE(run.err.contains(c.err)) << c.name << ": " << run.err.toStdString();
    EXPECT_EQ(Read(P("a.svo")), KnownBlock()) << c.name;
  }
  // run is declared outside the #ifndef so the short-file check below compiles on every platform.
  ServoctlRun run;
#ifndef _WIN32
  // An output that is not a regular file is refused, not replaced.
  ASSERT_EQ(::mkfifo(P("fifo").toLocal8Bit().constData(), 0600), 0);
  run = RunServoctl({"set", "--kind", "3", P("a.svo"), "angle=10", "-o", P("fifo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("not a regular file")) << run.err.toStdString();
  run = RunServoctl({"import", P("a.json"), P("fifo")});
  EXPECT_TRUE(run.err.contains("not a regular file")) << run.err.toStdString();
#endif
  // A settings file that is not 95 bytes.
  Write(P("short.svo"), "abc");
  run = RunServoctl({"set", "--kind", "3", P("short.svo"), "angle=10"});
  EXPECT_TRUE(run.err.contains("is not a configuration file")) << run.err.toStdString();
  EXPECT_EQ(Read(P("short.svo")), "abc");
}

// Qt's parser keeps the last of two equal keys, so a file could mean one
// value to whoever reads it and another to import. Keys compare as their
// text once unescaped; the same key in two objects is no repeat.
TEST_F(Settings, ImportRefusesAKeyGivenTwice) {
  // Each case pairs a JSON with its expected exit code and error text.
  const struct {
    const char* name;
    QByteArray json;
    int status;
    const char* err;  // "": none at all
  } cases[] = {
      {"kind twice", R"({"kind": 3, "kind": 4, "settings": {}})", 1,
       "x.json: key 'kind' appears twice"},
      {"settings twice", R"({"settings": {"angle": 100}, "settings": {"angle": 50}})", 1,
       "x.json: key 'settings' appears twice"},
      {"a setting twice", R"({"settings": {"angle": 100, "angle": 50}})", 1,
       "x.json: key 'settings.angle' appears twice"},
      {"a field twice", R"({"settings": {"angle": {"value": 100, "value": 50}}})", 1,
       "x.json: key 'settings.angle.value' appears twice"},
      {"escaped letter", R"({"settings": {"angle": 100, "an\u0067le": 50}})", 1,
       "x.json: key 'settings.angle' appears twice"},
      {"both escaped", R"({"k\u0069nd": 3, "\u006Bind": 3, "settings": {}})", 1,
       "x.json: key 'kind' appears twice"},
      {"a value ending in a backslash", R"({"file": "C:\\", "kind": 3, "kind": 3})", 1,
       "x.json: key 'kind' appears twice"},
      {"an escaped quote in a key", R"({"settings": {"a\"": 1, "angle": 2, "angle": 3}})", 1,
       "x.json: key 'settings.angle' appears twice"},
      {"a surrogate pair", "{\"settings\": {}, \"\\ud83d\\ude00\": 1, \"\xF0\x9F\x98\x80\": 2}", 1,
       "x.json: key '\xF0\x9F\x98\x80' appears twice"},
      {"in an array", R"({"settings": {"angle": [{"a": 1}, {"b": 1, "b": 2}]}})", 1,
       "x.json: key 'settings.angle[1].b' appears twice"},
      // No repeats.
      {"one key in two objects",
       R"({"kind": 3, "settings": {"angle": {"value": 100}, "damping": {"value": 300}}})", 0, ""},
      {"a value spelling a key", R"({"file": "kind", "kind": 3, "settings": {"angle": 100}})", 0,
       ""},
      {"an escape that makes another key", R"({"settings": {"angle": 1, "an\u0047le": 2}})", 1,
       "unknown setting 'anGle'"},
      {"one key in objects of an array", R"({"settings": {"angle": [{"a": 1}, {"a": 1}]}})", 1,
       "angle: expected true or false, a number or a string, got an array"},
  };
  Write(P("base.svo"), KnownBlock());
  for (const auto& c : cases) {
    Write(P("x.json"), c.json);
    // Accepted cases create out.svo, so it is removed before each case; the existence check below
    // can then tell which cases wrote it.
    QFile::remove(P("out.svo"));
    const ServoctlRun run =
        RunServoctl({"import", "--kind", "3", "--base", P("base.svo"), P("x.json"), P("out.svo")});
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err.toStdString();
    if (*c.err)
      EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.err))) << c.name << ": " << run.err.toStdString();
    else
      EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(QFile::exists(P("out.svo")), c.status == 0) << c.name;
  }
}

// A settings file does not record its servo's kind, and the same key sets
// other bytes on the other kind: what writes by the kind's rules is told it.
TEST_F(Settings, WritingSettingsNeedsTheKind) {
  const QByteArray block = KnownBlock();
  const QByteArray hex = block.toHex();
  // A case with an empty json is a set command; any other case writes the json to x.json and runs
  // import on it.
  const struct {
    const char* name;
    QStringList args;  // then x.json (for import) and out.svo
    QByteArray json;   // "": set
    int status;
    const char* err;  // "": none at all
  } cases[] = {
      {"set without --kind", {"set", "in.svo", "angle=100"}, "", 2,
       "set needs --kind 3 or --kind 4: a settings file does not record its servo's kind"},
      {"set with --kind", {"set", "--kind", "3", "in.svo", "angle=100"}, "", 0, ""},
      {"import --base without a kind",
       {"import", "--base", "in.svo"},
       R"({"settings": {"angle": 100}})",
       2,
       "import needs --kind 3 or --kind 4"},
      {"import --base of no settings without a kind",
       {"import", "--base", "in.svo"},
       R"({"settings": {}})",
       2,
       "import needs --kind 3 or --kind 4"},
      {"import --base with the JSON's kind",
       {"import", "--base", "in.svo"},
       R"({"kind": 3, "settings": {"angle": 100}})",
       0,
       ""},
      {"import --base with --kind",
       {"import", "--kind", "3", "--base", "in.svo"},
       R"({"settings": {"angle": 100}})",
       0,
       ""},
      {"own bytes and settings without a kind",
       {"import"},
       R"({"settings": {"angle": 100}, "bytes": ")" + hex + R"("})",
       2,
       "import needs --kind 3 or --kind 4"},
      {"own bytes and settings with --kind",
       {"import", "--kind", "3"},
       R"({"settings": {"angle": 100}, "bytes": ")" + hex + R"("})",
       0,
       ""},
      // Nothing applied: the bytes are written as they are, of either kind.
      {"own bytes alone without a kind", {"import"}, R"({"bytes": ")" + hex + R"("})", 0, ""},
      {"own bytes and no settings without a kind",
       {"import"},
       R"({"settings": {}, "bytes": ")" + hex + R"("})",
       0,
       ""},
  };
  for (const auto& c : cases) {
    Write(P("in.svo"), block);
    QFile::remove(P("out.svo"));
    QStringList args;
    // Only the literal "in.svo" becomes the file's path in the temporary folder; every other
    // argument passes through unchanged.
    for (const QString& a : c.args) args << (a == "in.svo" ? P(a) : a);
    // For example, "set with --kind" becomes set --kind 3 <dir>/in.svo angle=100 -o <dir>/out.svo,
    // while an import case ends with <dir>/x.json <dir>/out.svo.
    if (c.json.isEmpty()) {
      args << "-o";
    } else {
      Write(P("x.json"), c.json);
      args << P("x.json");
    }
    args << P("out.svo");
    const ServoctlRun run = RunServoctl(args);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err.toStdString();
    if (*c.err)
      EXPECT_TRUE(run.err.contains(c.err)) << c.name << ": " << run.err.toStdString();
    else
      EXPECT_EQ(run.err, "") << c.name;
    // The input file must stay unchanged in every case, accepted or refused.
    EXPECT_EQ(Read(P("in.svo")), block) << c.name;
    if (c.status != 0) {
      EXPECT_FALSE(QFile::exists(P("out.svo"))) << c.name;
    } else if (c.args.contains("angle=100") || c.json.contains("angle")) {
      EXPECT_EQ(Read(P("out.svo"))[4], 100) << c.name;
    } else {
      EXPECT_EQ(Read(P("out.svo")), block) << c.name;
      EXPECT_EQ(run.out.toStdString(), "wrote " + P("out.svo").toStdString() + " (0 bytes changed)\n")
          << c.name;
    }
  }
}

// A block read from a kind-4 servo: its editor changes one byte for the PWM
// power, where the kind-3 rules would change two.
TEST_F(Settings, SetOnAKind4FileChangesOneByte) {
  // The block comes from a simulated kind-4 servo, so it holds a real kind-4 layout.
  ASSERT_EQ(RunServoctl({"--sim", "--sim-kind", "4", "read", P("k4.svo")}).status, 0);
  const QByteArray before = Read(P("k4.svo"));
  ASSERT_EQ(before.size(), 95);
  const ServoctlRun run =
      RunServoctl({"set", "--kind", "4", P("k4.svo"), "pwm_power=60", "-o", P("out.svo")});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("(kind 4, 1 byte changed)")) << run.out.toStdString();
  const QByteArray after = Read(P("out.svo"));
  ASSERT_EQ(after.size(), 95);
  // Collects every offset where the two files differ; only offset 18 may differ, and it must hold
  // 153.
  QList<int> changed;
  for (int at = 0; at < 95; ++at)
    if (before[at] != after[at]) changed << at;
  EXPECT_EQ(changed, QList<int>{18});
  EXPECT_EQ(quint8(after[18]), 153);
}

// Checks the general help, help for import, and set --help.
TEST_F(Settings, HelpTellsImportAndSet) {
  const ServoctlRun general = RunServoctl({"--help"});
  EXPECT_TRUE(general.out.contains("import FILE.json OUT.svo")) << general.out.toStdString();
  EXPECT_TRUE(general.out.contains("set FILE.svo KEY=VALUE...")) << general.out.toStdString();
  EXPECT_TRUE(general.out.contains("--base <FILE>")) << general.out.toStdString();
  const ServoctlRun import = RunServoctl({"help", "import"});
  EXPECT_TRUE(import.out.contains("Usage: servoctl [options] import FILE.json OUT.svo"));
  EXPECT_TRUE(import.out.contains("--base FILE.svo"));
  const ServoctlRun set = RunServoctl({"set", "--help"});
  EXPECT_TRUE(set.out.contains("Usage: servoctl [options] set FILE.svo KEY=VALUE..."));
  EXPECT_TRUE(set.out.contains("-o OUT.svo"));
  EXPECT_TRUE(set.out.contains("--kind 3 or --kind 4 is required")) << set.out.toStdString();
  EXPECT_TRUE(import.out.contains("--kind 3 or --kind 4")) << import.out.toStdString();
  // --base given to a command that does not take it is a usage error (exit 2).
  EXPECT_EQ(RunServoctl({"--base", "x", "show", "a.svo"}).status, 2);
}

}  // namespace
