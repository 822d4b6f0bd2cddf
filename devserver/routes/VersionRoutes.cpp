#include "routes/Routes.h"

namespace devserver {

void RegisterVersionRoutes(httplib::Server&, ServerContext&) {}

} // namespace devserver
