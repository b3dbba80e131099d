/*
 * Drives the folder dialog through a recording double that takes its answers from a queue and logs
 * the start folder of each call. The handlers note how many calls were logged when they ran, which
 * fixes the order: OnShow comes before the call and OnClose after it, for a choice and for a
 * cancel alike.
 */
#include "recording_dialogs.h"
#include "settings/open_dir_dialog.h"

#include <gtest/gtest.h>

namespace korvala {
namespace {

TEST(OpenDirDialog, ChosenOrCancelledWithOnShowBeforeAndOnCloseAfterOnceEach) {
    test::RecordingDialogs dialogs;
    QObject owner;
    TOpenDirDialog dialog(dialogs, &owner);
    EXPECT_EQ(dialog.parent(), &owner);
    EXPECT_TRUE(dialog.DirectoryName().isEmpty());
    EXPECT_TRUE(dialog.Title().isEmpty());
    EXPECT_TRUE(dialog.InitialDir().isEmpty());

    std::vector<std::string> events;
    dialog.OnShow = [&](QObject* sender) {
        EXPECT_EQ(sender, &dialog);
        events.push_back("show after " + std::to_string(dialogs.folderStarts.size()));
    };
    dialog.OnClose = [&](QObject* sender) {
        EXPECT_EQ(sender, &dialog);
        events.push_back("close after " + std::to_string(dialogs.folderStarts.size()));
    };
    dialog.SetTitle("Please select a output path:");
    dialog.SetInitDir("/srv/music");

    // An empty answer plays the cancel. Execute then returns false and DirectoryName keeps the
    // folder from the earlier choice.
    dialogs.folderAnswers = {"/srv/music/out", ""};
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.DirectoryName(), "/srv/music/out");
    EXPECT_EQ(dialogs.folderStarts, std::vector<QString>{"/srv/music"});

    EXPECT_FALSE(dialog.Execute()) << "cancelled";
    EXPECT_EQ(dialog.DirectoryName(), "/srv/music/out");
    EXPECT_EQ(events, (std::vector<std::string>{"show after 0", "close after 1", "show after 1",
                                                "close after 2"}));
}

// Both handlers stay unset, so Execute must check them before calling.
TEST(OpenDirDialog, WorksWithoutHandlers) {
    test::RecordingDialogs dialogs;
    TOpenDirDialog dialog(dialogs, nullptr);
    dialogs.folderAnswers = {"/"};
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.DirectoryName(), "/");
}

} // namespace
} // namespace korvala
