#include "routes/Routes.h"

namespace devserver {

void RegisterUploadRoutes(httplib::Server&, ServerContext&) {}

} // namespace devserver
