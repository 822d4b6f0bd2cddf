// One login round trip to the stand-in server on loopback: a fresh HTTPS
// connection (certificate verified), the form post, the server's password
// check, and the reply read through the JSON envelope.

#include "DevServer.h"
#include "model/UserInfo.h"
#include "net/ApiClient.h"
#include "platform/PrintingPrompter.h"
#include "net/Params.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>

namespace {

// Each iteration posts the demo login through the client's own request path and counts one full
// round trip. A failed login ends the benchmark with an error instead of timing failures.
void BM_LoginRoundTrip(benchmark::State& state) {
    // The temporary folder holds both the server's data and the client's data folder. It is
    // removed when the function returns.
    QTemporaryDir temp;
    devserver::DevServerOptions options;
    options.port = 0;
    options.dataDir = (temp.path() + "/server").toStdString();
    options.seedDemo = true;
    options.logRequests = false;
    devserver::DevServer server(options);
    std::string error;
    // A server that cannot start skips the benchmark rather than timing nothing.
    if (!server.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    TSettings settings = DefaultSettings();
    settings.serverUrl = QString::fromStdString(server.url());
    settings.caFile = QString::fromStdString(server.caFile());
    settings.dataFolder = temp.path() + "/roaming";
    TUserInfo user;
    const TFolderLayout layout(settings.dataFolder, temp.path() + "/programs", user);
    TPrintingPrompter prompter;
    TApiClient api(settings, layout, prompter);
    // The URL and the form fields are built once, so the timed loop holds only the request.
    const QString url = api.Url("/application/ruzozuvaz_member/user_manage/login/login/login.json");
    const QString params = AddStrParam("userPw", "numira-demo", AddStrParam("userId", "mgr", ""));
    for (auto _ : state) {
        TPostResult result;
        api.PostRequest(url, params, "form", result, true);
        if (!result.ret) {
            state.SkipWithError("login failed");
            break;
        }
    }
    server.Stop();
}
// Real time is reported because most of each iteration is spent waiting on the server, not on CPU
// in this thread.
BENCHMARK(BM_LoginRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
