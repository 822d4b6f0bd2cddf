#pragma once

#include <QtGlobal>
#include <array>
#include <cstring>

// The named channels through which the authoring tools receive their job and
// hand back their answer. The manager creates both objects before starting a
// tool; the tool opens them by name. Kept free of anything but constants so
// that the stand-in tools can share it.

// Layout of the 4096-byte blocks: the job text from byte 0, the answer from
// byte 2048, each ending at its first zero byte.
inline constexpr qsizetype kToolBlockSize = 4096;
inline constexpr qsizetype kToolAnswerOffset = 2048;
inline constexpr qsizetype kToolAnswerSize = kToolBlockSize - kToolAnswerOffset;
// The viewers' blocks carry only a job text.
inline constexpr qsizetype kViewerBlockSize = 65536;

struct TToolChannelInfo {
    const char* key; // short name, used to pick a channel in the stand-in tools
    const char* mappingName;
    qsizetype size;
    const char* eventName;
};

// The exam editor and the two exam converters share one channel.
inline constexpr TToolChannelInfo kExamToolChannel{"vediruvar", "__VEDIRUVAR_MEM_SHARE_MAPPING_NAME__",
                                                   kToolBlockSize,
                                                   "__VEDIRUVAR_MEM_SHARE_TO_SERVER_HANDLE_NAME__"};
inline constexpr TToolChannelInfo kConceptToolChannel{
    "dadedozozezo", "__DADEDOZOZEZO_MEM_SHARE_MAPPING_NAME__", kToolBlockSize,
    "__DADEDOZOZEZO_MEM_SHARE_TO_SERVER_HANDLE_NAME__"};
inline constexpr TToolChannelInfo kStudyBookToolChannel{"studybook", "__STUDYBOOK_MEM_SHARE_MAPPING_NAME__",
                                                        kToolBlockSize,
                                                        "__STUDYBOOK_MEM_SHARE_TO_SERVER_HANDLE_NAME__"};
inline constexpr TToolChannelInfo kDocumentConverterChannel{
    "redavuzuzi", "__REDAVUZUZI_MEM_SHARE_MAPPING_NAME__", kToolBlockSize,
    "__REDAVUZUZI_MEM_SHARE_TO_SERVER_HANDLE_NAME__"};
inline constexpr TToolChannelInfo kLectureViewerChannel{
    "ryxv", "__RYXV_MEM_SHARE_MAPPING_NAME__", kViewerBlockSize, "__RYXV_MEM_SHARE_TO_SERVER_HANDLE_NAME__"};
inline constexpr TToolChannelInfo kExamSetViewerChannel{
    "examset", "__NUMIRA_EXAMSETVIEWER_SHARED_MAPPING_NAME__", kViewerBlockSize,
    "__NUMIRA_EXAMSETVIEWER_SHARED_TO_SERVER_HANDLE_EVENT__"};
// The installer gets its job on the command line; its block stays empty.
inline constexpr TToolChannelInfo kInstallerChannel{"installer", "__NUMIRA_INSTALLER_SHARED_MAPPING_NAME__",
                                                    4, "__NUMIRA_INSTALLER_SHARED_TO_SERVER_HANDLE_EVENT__"};

inline constexpr std::array<TToolChannelInfo, 7> kToolChannels{
    kExamToolChannel,      kConceptToolChannel,   kStudyBookToolChannel, kDocumentConverterChannel,
    kLectureViewerChannel, kExamSetViewerChannel, kInstallerChannel};

// The channel with the given short key, or nullptr.
inline const TToolChannelInfo* FindToolChannel(const char* key) {
    for (const TToolChannelInfo& channel : kToolChannels) {
        if (std::strcmp(channel.key, key) == 0) {
            return &channel;
        }
    }
    return nullptr;
}
