// Open and Save of configuration files, with the dialogs stood in for.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/file_dialog.h"
#include "app/main_window.h"
#include "typed_levels.h"
#include "app/servo_application.h"
#include "params/editor/level_spin_box.h"
#include "params/level_conversions.h"
#include "params/parameter_block.h"
#include "scripted_dialog.h"

namespace {

using namespace block_offset;

// Drives the Open and Save command buttons against files in a temporary folder, then checks the
// parameter block, the editor controls and any error message. SetUp swaps both file dialogs for
// ScriptedDialog objects, and each test sets their answer before the click. An empty answer acts
// as Cancel. Errors reach the errors list through the exception presenter. PatternBlock builds a
// recognisable block, so bytes loaded from a file can be told apart from what the image held
// before.
class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    auto open = std::make_unique<ScriptedDialog>(FileDialog::Mode::Open, form.dlgOpen1->Filter);
    auto save = std::make_unique<ScriptedDialog>(FileDialog::Mode::Save, form.dlgSave1->Filter);
    // The raw pointers are taken before the moves below empty open and save. From then on the form
    // owns the dialogs, and the pointers stay valid for the form's lifetime.
    openDialog = open.get();
    saveDialog = save.get();
    form.dlgOpen1 = std::move(open);
    form.dlgSave1 = std::move(save);
    ServoApplication::SetExceptionPresenter([this](const QString& text) { errors << text; });
  }
  void TearDown() override { ServoApplication::SetExceptionPresenter(nullptr); }

  QString WriteFile(const char* name, const QByteArray& bytes) {
    return WriteFileIn(dir.path(), name, bytes);
  }
  QString WriteFileIn(const QString& folder, const char* name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    QFile file(path);
    // A failed open is reported with EXPECT rather than ASSERT, because ASSERT cannot return from
    // a function that returns a value. The path is returned either way.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, which any later size check rejects.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QByteArray Bytes(const ParameterBlock& block) {
    // Copies the block's raw bytes so they compare directly with what ReadFile returns.
    return QByteArray(reinterpret_cast<const char*>(block.data()), block.size());
  }
  static ParameterBlock PatternBlock() {
    ParameterBlock block;
    // Byte i holds i + 1, e.g. byte 0 holds 1 and byte 9 holds 10. The named offsets below are
    // then set to the values the Open tests look for in the editor.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i + 1);
    block[Angle1] = 77;
    block[ModeFlags] = mode_flag::InversionBit;
    block[Pwm0] = 150;
    block[ProPtl] = 42;
    return block;
  }
  void Open(const QString& path) {
    openDialog->answer = path;
    // The third command button is the one captioned Open. It shows the dialog, which hands back
    // the path set just before.
    QTest::mouseClick(form.vgcrnrbtnCornerButton3, Qt::LeftButton);
  }
  void Save(const QString& path) {
    saveDialog->answer = path;
    QTest::mouseClick(form.vgcrnrbtnCornerButton4, Qt::LeftButton);
  }

  QTemporaryDir dir;
  TForm1 form;
  ScriptedDialog* openDialog = nullptr;
  ScriptedDialog* saveDialog = nullptr;
  QStringList errors;
};

TEST_F(FileCommands, DialogFiltersAsWritten) {
  EXPECT_EQ(form.dlgOpen1->Filter,
            "Servo config file(*.svo)|*.svo|Servo firewire file(*.sfw)|*.sfw");
  EXPECT_EQ(form.dlgSave1->Filter, "Servo config file(*.svo)|*.svo");
  EXPECT_EQ(form.dlgOpen1->NameFilters(),
            QStringList({"Servo config file(*.svo)", "Servo firewire file(*.sfw)"}));
}

TEST_F(FileCommands, OpenShowsTheFileOnTheKind3Page) {
  form.link.ServoKind = LinkState::Kind::Kind3;
  // With the filter left on its second entry, Open must still show the dialog on index 1, as
  // indexWhenShown records.
  form.dlgOpen1->FilterIndex = 2;  // left there by a firmware update
  Open(WriteFile("servo.svo", Bytes(PatternBlock())));
  EXPECT_EQ(openDialog->indexWhenShown, 1);
  EXPECT_EQ(form.BlockImage, PatternBlock());
  EXPECT_EQ(form.rztrAngle->value(), 77);
  EXPECT_TRUE(form.ckInv->isChecked());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FileCommands, OpenShowsTheKind4Fields) {
  form.link.ServoKind = LinkState::Kind::Kind4;
  Open(WriteFile("servo.svo", Bytes(PatternBlock())));
  EXPECT_TRUE(form.ck1->isChecked());
  EXPECT_EQ(form.rztr3->value(), 150);
  EXPECT_EQ(form.rztr2->value(), 42);
  // 22 is rztrAngle's start position, so the unchanged value shows that only the kind-4 page was
  // filled.
  EXPECT_EQ(form.rztrAngle->value(), 22);  // the kind-3 page is left alone
}

TEST_F(FileCommands, OpenWithoutAServoKindLoadsButShowsNothing) {
  Open(WriteFile("servo.svo", Bytes(PatternBlock())));
  EXPECT_EQ(form.BlockImage, PatternBlock());
  // With no servo kind, the block is loaded but no page is filled, so rztrAngle keeps its start
  // value 22.
  EXPECT_EQ(form.rztrAngle->value(), 22);
  // Saved again with still no kind, the same bytes come back.
  const QString again = dir.filePath("again.svo");
  Save(again);
  EXPECT_EQ(ReadFile(again), Bytes(PatternBlock()));
}

TEST_F(FileCommands, ShortAndLongFiles) {
  form.BlockImage.fill(0xEE);
  // A 10-byte file replaces bytes 0 to 9 only, and the 0xEE fill shows that the rest of the image
  // is kept.
  Open(WriteFile("short.svo", QByteArray(10, '\x11')));
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(form.BlockImage[i], 0x11) << i;
  for (std::size_t i = 10; i < kParameterBlockSize; ++i) EXPECT_EQ(form.BlockImage[i], 0xEE) << i;

  // One full block plus 100 extra bytes: the extra bytes are ignored and the image equals the
  // pattern.
  QByteArray longFile = Bytes(PatternBlock()) + QByteArray(100, '\x55');
  Open(WriteFile("long.svo", longFile));
  EXPECT_EQ(form.BlockImage, PatternBlock());
}

TEST_F(FileCommands, CancelChangesNothing) {
  form.BlockImage.fill(0x33);
  // An empty answer stands for Cancel. Each dialog is shown once, and neither the image nor the
  // error list changes.
  Open(QString());
  Save(QString());
  EXPECT_EQ(openDialog->shown, 1);
  EXPECT_EQ(saveDialog->shown, 1);
  EXPECT_EQ(form.BlockImage[0], 0x33);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FileCommands, OpenOfAMissingFileShowsTheErrorAndChangesNothing) {
  form.link.ServoKind = LinkState::Kind::Kind3;
  form.BlockImage.fill(0x44);
  const QString missing = dir.filePath("missing.svo");
  Open(missing);
  ASSERT_EQ(errors.size(), 1);
  // The message carries the path written with the platform's native separators, and the image and
  // editor stay as they were.
  EXPECT_EQ(errors.front(), "Cannot open file " + QDir::toNativeSeparators(missing));
  EXPECT_EQ(form.BlockImage[0], 0x44);
  EXPECT_EQ(form.rztrAngle->value(), 22);
}

TEST_F(FileCommands, SaveBeforeAnyWriteHoldsZerosOutsideTheEditorsFields) {
  form.link.ServoKind = LinkState::Kind::Kind3;
  form.rztrAngle->setValue(120);
  const QString path = dir.filePath("fresh.svo");
  Save(path);
  const QByteArray saved = ReadFile(path);
  // The file holds 95 bytes, the image's size, as the last check shows. Angle1 carries the
  // editor's 120 and Pwm0 the PWM slider's start value 100. The name, the production date and the
  // other listed offsets stay zero, as in a fresh image.
  ASSERT_EQ(saved.size(), 95);
  EXPECT_EQ(static_cast<std::uint8_t>(saved[Angle1]), 120);
  EXPECT_EQ(static_cast<std::uint8_t>(saved[Pwm0]), 100);
  for (std::size_t i = NameField; i < NameField + NameFieldLength; ++i) EXPECT_EQ(saved[i], 0);
  for (std::size_t i : {ProdDay, ProdMonth, ProdYear, std::size_t{7}, std::size_t{94}})
    EXPECT_EQ(saved[i], 0) << i;
  EXPECT_EQ(Bytes(form.BlockImage), saved);  // the editor's values stay in the image
}

TEST_F(FileCommands, SaveWithoutAServoKindStoresTheImageAsItIs) {
  form.BlockImage = PatternBlock();
  // 200 is set in the editor, but with no kind the editor is not copied, so the file gets the
  // pattern untouched.
  form.rztrAngle->setValue(200);
  const QString path = dir.filePath("plain.svo");
  Save(path);
  EXPECT_EQ(ReadFile(path), Bytes(PatternBlock()));
}

TEST_F(FileCommands, SaveUsesTheNameExactlyAsGiven) {
  const QString path = dir.filePath("no-extension");
  Save(path);
  EXPECT_TRUE(QFile::exists(path));
  // No .svo extension is added to a name given without one.
  EXPECT_FALSE(QFile::exists(path + ".svo"));
}

TEST_F(FileCommands, SaveThatCannotCreateShowsTheErrorAndChangesNothing) {
  form.link.ServoKind = LinkState::Kind::Kind3;
  form.rztrAngle->setValue(150);
  form.BlockImage.fill(0x21);
  // Two paths that cannot be created as files: one under folders that do not exist, and the
  // temporary folder itself, which is a directory.
  const QString cases[] = {dir.filePath("no/such/folder/x.svo"), dir.path()};
  for (const QString& path : cases) {
    errors.clear();
    Save(path);
    ASSERT_EQ(errors.size(), 1) << path.toStdString();
    EXPECT_EQ(errors.front(), "Cannot create file " + QDir::toNativeSeparators(path));
    // Angle1 still holds the fill, not the editor's 150, so a failed save leaves the image as it
    // was.
    EXPECT_EQ(form.BlockImage[Angle1], 0x21);
  }
}

// Whatever presses Save, a level typed without Enter is what the file gets:
// the shortcut leaves the focus in the edit, and the button's click() takes
// no focus either, like a dialog that does not take it.
TEST_F(FileCommands, LevelsTypedWithoutEnterAreSaved) {
  // Two ways to press Save, neither of which moves the focus: Ctrl+S sent to the focused widget,
  // and click() on the Save button.
  const std::pair<const char*, std::function<void()>> presses[] = {
      {"Ctrl+S", [this] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S,
                                          Qt::ControlModifier); }},
      {"click()", [this] { form.vgcrnrbtnCornerButton4->click(); }},
  };
  form.link.ServoKind = LinkState::Kind::Kind3;
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Checking ckOLpro enables the level edits, which start disabled.
  form.ckOLpro->setChecked(true);
  for (const auto& [how, press] : presses) {
    for (const TypedLevel& c : kTypedLevels) {
      SCOPED_TRACE(std::string(how) + ": " + c.name);
      // Each kTypedLevels entry reaches its edit through a pointer to a TForm1 member. It also
      // gives the text to type, the block offset and the byte expected there.
      LevelSpinBox* edit = form.*c.edit;
      edit->setExactValue(100);
      edit->setFocus();
      // Selecting all the text makes the typed keys replace the 100 set above instead of being
      // added to it.
      edit->findChild<QLineEdit*>()->selectAll();
      QTest::keyClicks(edit, QString::fromLatin1(c.typed));
      const QString path = dir.filePath(QStringLiteral("typed.svo"));
      // The same path is reused, so each press overwrites the previous file.
      saveDialog->answer = path;
      press();
      // Focus still in the edit shows that no focus change committed the typed text before the
      // save.
      ASSERT_EQ(QApplication::focusWidget(), edit);
      const QByteArray saved = ReadFile(path);
      ASSERT_EQ(saved.size(), 95);
      EXPECT_EQ(static_cast<std::uint8_t>(saved[c.offset]), c.byte);
      EXPECT_EQ(form.BlockImage[c.offset], c.byte);
    }
  }
  EXPECT_TRUE(errors.isEmpty());
}

#ifndef _WIN32
// Unix users and permissions: not on Windows.
// The effective user id, handed back when the scope ends.
class EffectiveUser {
 public:
  // Remembers the current effective user, then tries to switch. changed_ records whether seteuid
  // succeeded, and only then does the destructor switch back.
  explicit EffectiveUser(uid_t uid) : saved_(geteuid()) { changed_ = seteuid(uid) == 0; }
  ~EffectiveUser() {
    if (changed_ && seteuid(saved_) != 0) std::abort();  // the rest of the run needs it back
  }
  bool changed() const { return changed_; }

 private:
  uid_t saved_;
  bool changed_ = false;
};

// The atomic save needs a new file beside the old one. Where the folder
// allows none but the file itself is writable, the save still succeeds,
// written in place. Root may create files anywhere, so as root the save runs
// under the user nobody, who owns the file but not the folder.
TEST_F(FileCommands, SaveOverAWritableFileInAFolderThatTakesNoNewFile) {
  form.link.ServoKind = LinkState::Kind::Kind3;
  form.rztrAngle->setValue(123);
  const QString folder = dir.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = WriteFileIn(folder, "servo.svo", QByteArray(95, '\x11'));

  const bool root = geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  if (root) {
    // As root, the temporary folder is opened to all users so that nobody can reach the file. The
    // file is handed to nobody, and the -1 group leaves its group unchanged.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(chown(QFile::encodeName(path).constData(), kNobody, static_cast<gid_t>(-1)), 0);
  }
  // Mode 0555 lets the folder be read and entered but not written, so no new file can appear in
  // it.
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
  // Opened again however the test ends, so the folder can be cleaned up.
  const std::unique_ptr<const QString, void (*)(const QString*)> unlock(
      &folder, [](const QString* f) { chmod(QFile::encodeName(*f).constData(), 0755); });
  {
    // The optional holds the switched user only inside this block, so the original user is back
    // before the file is read below.
    std::optional<EffectiveUser> nobody;
    if (root) {
      nobody.emplace(kNobody);
      if (!nobody->changed())
        GTEST_SKIP() << "running as root without the right to become the user nobody; "
                        "a folder that takes no new file cannot be made here";
    }
    // A probe file is tried first. If the folder accepts it, this file system ignores the mode and
    // the test cannot show anything.
    if (QFile probe(QDir(folder).filePath("probe")); probe.open(QIODevice::WriteOnly)) {
      probe.remove();
      GTEST_SKIP() << "this file system lets a new file into a read-only folder";
    }
    Save(path);
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  const QByteArray saved = ReadFile(path);
  ASSERT_EQ(saved.size(), 95);
  EXPECT_EQ(static_cast<std::uint8_t>(saved[Angle1]), 123);
  // Only servo.svo remains: the save wrote in place and left no extra file in the folder.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"servo.svo"});
}

#endif  // _WIN32

}  // namespace
