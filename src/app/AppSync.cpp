#include "app/AppSync.h"

void TAppSync::CheckConverterUpdate() {
    m_tools.CheckToolUpdate(QStringLiteral("ipm"), QStringLiteral("common"), QStringLiteral("ProgramTool"));
}
