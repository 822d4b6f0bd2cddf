#pragma once

#include <QString>

// Addresses of the link exam and pattern families on the content server.
QString LinkExamApi(const char* name);
QString PatApi(const char* name);
