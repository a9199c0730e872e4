#include "platform/linux/start_notice.h"

#include <gtest/gtest.h>

namespace pulsator::linux_input {
namespace {

TEST(StartNoticeTest, EachDesktopSituationIsNotedOnceAndOthersStayDue) {
  const std::string gnome_hot_keys =
      NoticeSituation("GNOME", "Hot keys reach this tool only while an X11 (XWayland) window has the focus.");
  const std::string gnome_both = NoticeSituation(
      "GNOME", "Hot keys reach this tool only while an X11 (XWayland) window has the focus.\n"
               "Clicks reach X11 (XWayland) windows only, not native Wayland windows.");
  const std::string kde_hot_keys =
      NoticeSituation("KDE", "Hot keys reach this tool only while an X11 (XWayland) window has the focus.");
  EXPECT_EQ(gnome_both.find('\n'), std::string::npos) << "a situation is one line";
  EXPECT_EQ(NoticeSituation("", "x"), "unknown desktop: x");

  std::string notes;
  EXPECT_FALSE(NoticeShown(notes, gnome_hot_keys));
  notes = WithNoticeShown(notes, gnome_hot_keys);
  EXPECT_TRUE(NoticeShown(notes, gnome_hot_keys));
  // Another desktop, or another notice on the same one, is still due.
  EXPECT_FALSE(NoticeShown(notes, kde_hot_keys));
  EXPECT_FALSE(NoticeShown(notes, gnome_both));
  notes = WithNoticeShown(notes, gnome_both);
  EXPECT_TRUE(NoticeShown(notes, gnome_hot_keys));
  EXPECT_TRUE(NoticeShown(notes, gnome_both));
  // Noting one twice keeps one line; a line that only starts alike is another.
  EXPECT_EQ(WithNoticeShown(notes, gnome_both), notes);
  EXPECT_FALSE(NoticeShown(notes, gnome_hot_keys.substr(0, 10)));
  // A file without a final line end (written by hand) still reads.
  EXPECT_TRUE(NoticeShown("a\nb", "b"));
  EXPECT_EQ(WithNoticeShown("a", "b"), "a\nb\n");
}

}  // namespace
}  // namespace pulsator::linux_input
