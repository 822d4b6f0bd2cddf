/*
 * Builds a server path by appending an endpoint name, read as Latin-1, to the fixed prefix of its
 * family.
 */
#include "screens/linkexams/LinkExamApi.h"

QString LinkExamApi(const char* name) {
    return QStringLiteral("/application/ruzozuvaz_member/contents_manage/linkexam_manage/linkexam_manage/") +
           QString::fromLatin1(name);
}

QString PatApi(const char* name) {
    return QStringLiteral("/application/ruzozuvaz_member/contents_manage/pat_manage/pat_manage/") +
           QString::fromLatin1(name);
}
