#include "platform/linux/wlroots/i3_ipc.h"

#include <gtest/gtest.h>

namespace pulsator::wlroots {
namespace {

TEST(I3IpcTest, AMessageComesBackWholeOnlyOnceAllOfItArrived) {
  const std::string encoded = EncodeIpc(ipc::kRunCommand, "bindsym F8 nop x");
  ASSERT_EQ(encoded.size(), 14u + 16u);
  EXPECT_EQ(encoded.substr(0, 6), "i3-ipc");
  std::string stream;
  IpcMessage message;
  for (char c : encoded.substr(0, encoded.size() - 1)) {
    stream += c;
    EXPECT_EQ(TakeIpcMessage(stream, message), IpcFrame::Partial) << stream.size();
  }
  stream += encoded.back();
  ASSERT_EQ(TakeIpcMessage(stream, message), IpcFrame::Whole);
  EXPECT_EQ(message.type, ipc::kRunCommand);
  EXPECT_EQ(message.payload, "bindsym F8 nop x");
  EXPECT_TRUE(stream.empty());
}

TEST(I3IpcTest, MessagesBackToBackComeOneAtATimeInOrder) {
  std::string stream = EncodeIpc(ipc::kBindingEvent, "{\"a\":1}") + EncodeIpc(ipc::kWorkspaceEvent, "") +
                       EncodeIpc(ipc::kGetConfig, "x").substr(0, 5);
  IpcMessage message;
  ASSERT_EQ(TakeIpcMessage(stream, message), IpcFrame::Whole);
  EXPECT_EQ(message.type, ipc::kBindingEvent);
  EXPECT_EQ(message.payload, "{\"a\":1}");
  ASSERT_EQ(TakeIpcMessage(stream, message), IpcFrame::Whole);
  EXPECT_EQ(message.type, ipc::kWorkspaceEvent);
  EXPECT_EQ(message.payload, "");
  EXPECT_EQ(TakeIpcMessage(stream, message), IpcFrame::Partial);
  EXPECT_EQ(stream, "i3-ip");
}

TEST(I3IpcTest, BytesThatAreNoMessageAreGarbage) {
  IpcMessage message;
  std::string wrong_magic = "i3-ipx" + std::string(8, '\0');
  EXPECT_EQ(TakeIpcMessage(wrong_magic, message), IpcFrame::Garbage);
  std::string too_long = EncodeIpc(0, "");
  too_long[9] = '\x7f';  // a length of about two thousand million
  EXPECT_EQ(TakeIpcMessage(too_long, message), IpcFrame::Garbage);
}

}  // namespace
}  // namespace pulsator::wlroots
