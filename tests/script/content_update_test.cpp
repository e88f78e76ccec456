// A content update reaches the scripts through the configuration step, which copies the new
// content database over the working copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "platform/core/Ref.h"
#include "platform/services/ContentUpdater.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/UpdateFixture.h"

namespace fs = std::filesystem;

namespace {

using testenv::readBytes;
using testenv::writeBytes;

TEST(ContentUpdateScriptTest, AfterAnUpdateThatChangesAContentRowTheNextScriptLineReadsTheNewRow) {
    testenv::ScriptHarness harness;
    harness.addRow(1, {"the packaged line"});
    ASSERT_TRUE(harness.enter());
    harness.start(1);
    // Reading the row once before the update proves that the script starts out with the packaged
    // text, so the later difference must come from the update.
    EXPECT_EQ(harness.lines(), std::vector<std::string>{"the packaged line"});

    // The remote copy holds the packaged database with the row changed.
    const testenv::ContentFixture& content = harness.fixture().content();
    const std::string packaged = readBytes(content.packagedDbPath());
    const std::string remote = content.rootDir() + "remote/";
    writeBytes(remote + "assets/main", packaged);
    testenv::ContentFixture::execOn(remote + "assets/main", "UPDATE table_event SET event1 = 'the updated line' WHERE no = 1;");
    // The bytes are read back after the UPDATE statement, because the remote project manifest has
    // to describe the changed database and not the packaged one.
    const testenv::ContentFiles updated = {{"main", readBytes(remote + "assets/main")}};
    writeBytes(remote + "version.manifest", "{\"version\":\"2\"}");
    writeBytes(remote + "project.manifest", testenv::UpdateFixture::projectManifest("2", updated));
    // The local manifest gives version 1 with the packaged bytes and points at the remote folder.
    // The remote files say version 2, which is what makes the check report a new version.
    writeBytes(content.packageDir() + "local.manifest", testenv::localManifest("1", "file://" + remote, {{"main", packaged}}));

    pf::RefPtr<pf::ContentUpdater> updater(pf::ContentUpdater::create("local.manifest", "assetsEx"));
    std::vector<pf::ContentUpdateCode> codes;
    pf::RefPtr<pf::ContentUpdateListener> listener(pf::ContentUpdateListener::create(
        updater.get(), 1, [&](const pf::ContentUpdateEvent& event) { codes.push_back(event.code); }));
    // Builds a condition for the frame loop that holds once the latest event has the wanted code.
    // The code is captured by value, since the parameter is gone by the time the condition runs;
    // the list is captured by reference so that events arriving later are seen.
    const auto heard = [&](pf::ContentUpdateCode code) {
        return [&codes, code] { return !codes.empty() && codes.back() == code; };
    };
    updater->checkUpdate();
    ASSERT_TRUE(testenv::runFramesUntil(heard(pf::ContentUpdateCode::NewVersionFound), 10));
    // The update is started after the check has reported a new version; both steps need frames to
    // run before their events arrive.
    updater->update();
    ASSERT_TRUE(testenv::runFramesUntil(heard(pf::ContentUpdateCode::UpdateFinished), 10));

    // A finished download alone does not change what the scripts read. Without this step the
    // second start would still find the old row in the working copy.
    GameApp::getInstance()->initGameConfig();
    // Drops the line recorded by the first start, so that the comparison below sees the second one
    // alone.
    harness.clearTrace();
    harness.start(1);
    EXPECT_EQ(harness.lines(), std::vector<std::string>{"the updated line"});
}

}  // namespace
