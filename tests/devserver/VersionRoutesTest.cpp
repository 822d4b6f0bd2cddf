/*
 * Checks that the version pages answer through TApiClient::PostRequest in the envelope the client
 * reads, with ret set and the version text in ret_value. The versions table is changed first, so
 * the ipm page has to read the database. An unknown program still gets a successful reply whose
 * text names it, and no request may leave a message in the prompter.
 */
#include "DevServerHarness.h"
#include "RecordingPrompter.h"
#include "Seed.h"
#include "net/ApiClient.h"

#include <gtest/gtest.h>

TEST(VersionPages, AnswerInTheLegacyEnvelope) {
    TDevServerHarness harness;
    harness.server().db().Exec("UPDATE versions SET version = '2.4.1' WHERE name = 'ipm'");
    const TSettings settings = harness.settings();
    TUserInfo user;
    const TFolderLayout layout(settings.dataFolder, settings.installFolder, user);
    TRecordingPrompter prompter;
    TApiClient api(settings, layout, prompter);
    struct Case {
        const char* page;
        const char* version;
    } cases[] = {
        {"/websvr/application/version/manager_ver.html", devserver::kDemoVersion},
        {"/websvr/application/version/ipm_ver.html", "2.4.1"},
        {"/websvr/application/version/nothing_ver.html", "unknown program nothing"},
    };
    for (const Case& c : cases) {
        TPostResult result;
        api.PostRequest(api.Url(c.page), "", "form", result, false);
        EXPECT_TRUE(result.ret) << c.page;
        EXPECT_EQ(result.ret_value, c.version) << c.page;
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
}
