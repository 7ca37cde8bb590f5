// The simulated servo's identity and memory, apart from the protocol.
#include <stdexcept>

#include "params/parameter_block.h"
#include "sim/factory_blocks.h"
#include "sim/sim_servo.h"
#include "sim_test_support.h"

namespace {

namespace off = block_offset;

struct KindCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << c.name; }
  int kind;
};

class FreshServoTest : public ::testing::TestWithParam<KindCase> {};

// A fresh servo must be one the host can work with: the poll counts it only
// with version byte 2 equal to 1, and its block and factory block agree.
TEST_P(FreshServoTest, IsCountedByThePollAndStartsFromFactory) {
  const SimServo servo(GetParam().kind);
  EXPECT_EQ(servo.TypeByte(), GetParam().kind);
  // Index 1 is the version's second byte, the one the poll checks.
  EXPECT_EQ(servo.Version()[1], 1);
  EXPECT_EQ(servo.Block(), servo.FactoryBlock());
  // The factory block is the same one that SimFactoryBlock gives for the kind.
  EXPECT_EQ(servo.Block(), SimFactoryBlock(GetParam().kind));
  EXPECT_NE(servo.Name()[0], '\0');
  // The production month is a real month, from 1 to 12.
  EXPECT_GE(servo.Production().month, 1);
  EXPECT_LE(servo.Production().month, 12);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FreshServoTest,
                         ::testing::Values(KindCase{"Two", 2}, KindCase{"Three", 3},
                                           KindCase{"Four", 4}),
                         CaseName<KindCase>);

TEST(SimServoTest, RejectsKindsItCannotBe) {
  // 1 and 5, just outside the kinds 2 to 4, are refused.
  EXPECT_THROW(SimServo(1), std::invalid_argument);
  EXPECT_THROW(SimServo(5), std::invalid_argument);
  SimServo servo(3);
  EXPECT_THROW(servo.SetKind(0), std::invalid_argument);
  // A refused SetKind leaves the kind as it was.
  EXPECT_EQ(servo.Kind(), 3);
}

TEST(SimServoTest, NameIsStoredRawAndZeroPadded) {
  SimServo servo(3);
  // The name is kept byte for byte, '*' included, and padded with zeros to 8 bytes.
  servo.SetName("AB*C");
  EXPECT_EQ(servo.Name(), std::string("AB*C\0\0\0\0", 8));
  // An embedded zero is kept too, and the bytes sit in the block's name field.
  servo.SetName(std::string("X\0YZ", 4));
  EXPECT_EQ(servo.Name(), std::string("X\0YZ\0\0\0\0", 8));
  EXPECT_EQ(servo.Block()[off::NameField + 2], 'Y');
  // Nine bytes, one more than the field holds, throw.
  EXPECT_THROW(servo.SetName("NINEBYTES"), std::invalid_argument);
}

TEST(SimServoTest, IdentitySurvivesRestoreAndKindChange) {
  SimServo servo(3);
  servo.SetName("MY*SERVO");
  // The year is two digits: 20 here is what the window shows as 2020.
  servo.SetProduction({20, 5, 31});
  servo.SetVersion({0x04, 0x01, 0x02});

  ParameterBlock edited = servo.Block();
  edited[off::Pwm0] = 111;
  servo.SetBlock(edited);
  // Restoring brings Pwm0 back to its factory value but keeps the name.
  EXPECT_EQ(servo.RestoreDefaults(), SimServo::kRestoredAnswer);
  EXPECT_EQ(servo.Block()[off::Pwm0], SimFactoryBlock(3)[off::Pwm0]);
  EXPECT_EQ(servo.Name(), "MY*SERVO");

  // A kind change takes the new kind's factory block but keeps the name, the production date and
  // the version.
  servo.SetKind(4);
  EXPECT_EQ(servo.Kind(), 4);
  EXPECT_EQ(servo.TypeByte(), 4);
  EXPECT_EQ(servo.Name(), "MY*SERVO");
  EXPECT_EQ(servo.Production(), (SimServo::ProductionDate{20, 5, 31}));
  EXPECT_EQ(servo.Version(), (SimServo::FirmwareVersion{0x04, 0x01, 0x02}));
  // Everything else is the new kind's factory setting.
  ParameterBlock expected = SimFactoryBlock(4);
  // The expected block is kind 4's factory block with this servo's name and date patched in.
  std::copy_n(servo.Block().begin() + off::NameField, off::NameFieldLength,
              expected.begin() + off::NameField);
  expected[off::ProdYear] = 20;
  expected[off::ProdMonth] = 5;
  expected[off::ProdDay] = 31;
  EXPECT_EQ(servo.Block(), expected);
  // The factory block carries the kept identity too.
  EXPECT_EQ(servo.FactoryBlock(), expected);
}

}  // namespace
