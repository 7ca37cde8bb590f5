// An exception escaping a click handler reaches the error dialog, and the
// program goes on handling events afterwards.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <stdexcept>

#include "app/servo_application.h"

namespace {

// Checks that an exception thrown inside a button's clicked handler is caught and passed to the
// exception presenter, so the event loop keeps running. The fixture installs a presenter that
// appends each message to shown, and TearDown removes it so later tests start without one.
class ExceptionDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ServoApplication::SetExceptionPresenter([this](const QString& text) { shown << text; });
  }
  void TearDown() override { ServoApplication::SetExceptionPresenter(nullptr); }
  QStringList shown;
};

TEST_F(ExceptionDialog, HandlerErrorIsShownAndTheProgramGoesOn) {
  QPushButton failing(QStringLiteral("fails"));
  QObject::connect(&failing, &QPushButton::clicked,
                   [] { throw std::runtime_error("Cannot open file /nowhere.svo"); });
  QPushButton working(QStringLiteral("works"));
  int clicks = 0;
  QObject::connect(&working, &QPushButton::clicked, [&clicks] { ++clicks; });
  failing.show();
  working.show();

  // The first click throws a std::runtime_error, and its what() text must arrive exactly once and
  // unchanged.
  QTest::mouseClick(&failing, Qt::LeftButton);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown.front(), "Cannot open file /nowhere.svo");

  // A click on the working button then counts, and a second failing click adds a second message.
  QTest::mouseClick(&working, Qt::LeftButton);
  QTest::mouseClick(&failing, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(shown.size(), 2);
}

TEST_F(ExceptionDialog, ForeignExceptionShowsAnEmptyMessage) {
  QPushButton failing(QStringLiteral("fails"));
  // An int carries no message, so the presenter is still called but gets empty text.
  QObject::connect(&failing, &QPushButton::clicked, [] { throw 42; });
  failing.show();
  QTest::mouseClick(&failing, Qt::LeftButton);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.front().isEmpty());
}

}  // namespace
