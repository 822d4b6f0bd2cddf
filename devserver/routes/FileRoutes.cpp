#include "routes/Routes.h"

namespace devserver {

void RegisterFileRoutes(httplib::Server&, ServerContext&) {}

} // namespace devserver
