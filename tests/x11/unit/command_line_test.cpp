// The Linux program's command line.
#include <gtest/gtest.h>

#include "platform/linux/posix/command_line.h"

namespace pulsator::posix {
namespace {

TEST(CommandLine, NoArgumentsStartTheProgram) {
  EXPECT_FALSE(AnswerCommandLine({}, "pulsator", "Pulsator 1.04").has_value());
}

TEST(CommandLine, TheX11OptionAloneStartsTheProgramAndTheHelpNamesIt) {
  EXPECT_FALSE(AnswerCommandLine({"--x11"}, "pulsator", "Pulsator 1.04").has_value());
  auto help = AnswerCommandLine({"--help"}, "pulsator", "Pulsator 1.04");
  ASSERT_TRUE(help);
  EXPECT_NE(help->out.find("--x11"), std::string::npos) << help->out;
  // Where hot keys and clicks reach on a Wayland desktop is findable here.
  EXPECT_NE(help->out.find("only while\nan X11 window has the focus"), std::string::npos) << help->out;
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndSucceed) {
  for (const char* arg : {"--help", "-h"}) {
    auto answer = AnswerCommandLine({arg}, "pulsator", "Pulsator 1.04");
    ASSERT_TRUE(answer) << arg;
    EXPECT_EQ(answer->exit_code, 0);
    EXPECT_EQ(answer->out.rfind("Usage: pulsator [--help | --version]\n", 0), 0u) << answer->out;
    EXPECT_NE(answer->out.find("pulsator.ini"), std::string::npos);
    EXPECT_EQ(answer->err, "");
  }
  for (const char* arg : {"--version", "-V"}) {
    auto answer = AnswerCommandLine({arg}, "pulsator", "Pulsator 1.04");
    ASSERT_TRUE(answer) << arg;
    EXPECT_EQ(answer->exit_code, 0);
    EXPECT_EQ(answer->out, "Pulsator 1.04\n");
    EXPECT_EQ(answer->err, "");
  }
}

TEST(CommandLine, AnythingElseIsAUsageErrorOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  };
  const Case cases[] = {
      {{"--verbose"}, "pulsator: unknown option '--verbose'\n"},
      {{"-x"}, "pulsator: unknown option '-x'\n"},
      {{"--helpme"}, "pulsator: unknown option '--helpme'\n"},
      {{"file.txt"}, "pulsator: unexpected argument 'file.txt'\n"},
      {{"-display", ":1"}, "pulsator: unknown option '-display'\n"},
      {{"--x11", "file.txt"}, "pulsator: unexpected argument 'file.txt'\n"},
  };
  for (const Case& c : cases) {
    auto answer = AnswerCommandLine(c.args, "pulsator", "Pulsator 1.04");
    ASSERT_TRUE(answer) << c.args[0];
    EXPECT_EQ(answer->exit_code, 2);
    EXPECT_EQ(answer->out, "");
    EXPECT_EQ(answer->err.rfind(c.first_line, 0), 0u) << answer->err;
    EXPECT_NE(answer->err.find("Usage: pulsator"), std::string::npos);
  }
}

}  // namespace
}  // namespace pulsator::posix
