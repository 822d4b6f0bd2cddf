#include "tools/ToolChannel.h"

#include "ChannelTestSupport.h"
#include "platform/PosixName.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TToolChannel> OpenTestChannel(qsizetype size, TTestChannelNames* namesOut = nullptr) {
    const TTestChannelNames names = UniqueChannelNames();
    if (namesOut) {
        *namesOut = names;
    }
    QString error;
    auto channel = OpenChannel(names.mapping, size, names.event, &error);
    EXPECT_TRUE(channel) << error.toStdString();
    return channel;
}

bool AllZero(const char* data, qsizetype size) {
    return std::all_of(data, data + size, [](char c) { return c == '\0'; });
}

struct TJobCase {
    const char* name;
    qsizetype blockSize;
    QString text;
    bool accepted;
};

void PrintTo(const TJobCase& c, std::ostream* os) { *os << c.name; }

class JobTextFits : public ::testing::TestWithParam<TJobCase> {};

// The job area ends where the answer area begins; a job either fits whole,
// closing zero included, or is refused without touching the block.
TEST_P(JobTextFits, AcceptsWhatFitsAndRefusesTheRest) {
    const TJobCase& c = GetParam();
    auto channel = OpenTestChannel(c.blockSize);
    ASSERT_TRUE(channel);
    // Leftovers of an earlier job must go in either case.
    std::memset(channel->view(), 'x', static_cast<size_t>(channel->size()));

    QString error;
    const bool ok = PutJobText(*channel, c.text, &error);

    ASSERT_EQ(ok, c.accepted) << error.toStdString();
    if (!ok) {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(AllZero(channel->view(), channel->size()));
        return;
    }
    const QByteArray bytes = c.text.toUtf8();
    EXPECT_EQ(QByteArray(channel->view(), bytes.size()), bytes);
    EXPECT_TRUE(AllZero(channel->view() + bytes.size(), channel->size() - bytes.size()));
}

QString Repeat(const QString& piece, qsizetype times) {
    return piece.repeated(times);
}

INSTANTIATE_TEST_SUITE_P(
    Channel, JobTextFits,
    ::testing::Values(TJobCase{"FullJobArea", kToolBlockSize, Repeat(u"a"_s, 2047), true},
                      TJobCase{"OneByteIntoAnswerArea", kToolBlockSize, Repeat(u"a"_s, 2048), false},
                      // 700 characters, 2100 bytes: the limit counts bytes.
                      TJobCase{"KoreanCountedInBytes", kToolBlockSize, Repeat(u"가"_s, 700), false},
                      TJobCase{"KoreanThatFits", kToolBlockSize, Repeat(u"가"_s, 682) + u"a"_s, true},
                      TJobCase{"EmptyJob", kToolBlockSize, QString(), true},
                      TJobCase{"WholeViewerBlock", kViewerBlockSize, Repeat(u"r"_s, 65535), true},
                      TJobCase{"ViewerBlockPlusOne", kViewerBlockSize, Repeat(u"r"_s, 65536), false},
                      TJobCase{"TinyBlock", 4, u"abc"_s, true},
                      TJobCase{"TinyBlockFull", 4, u"abcd"_s, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Channel, AnswerAreaIsReadOnItsOwn) {
    auto channel = OpenTestChannel(kToolBlockSize);
    ASSERT_TRUE(channel);
    ASSERT_TRUE(PutJobText(*channel, u"j"_s.repeated(2047)));
    EXPECT_EQ(channel->view()[2047], '\0');

    const QByteArray answer = u"EXAM_SAVE 저장"_s.toUtf8();
    std::memcpy(channel->view() + kToolAnswerOffset, answer.constData(), static_cast<size_t>(answer.size()));
    EXPECT_EQ(GetAnswerText(*channel), u"EXAM_SAVE 저장"_s);
    // The job is still whole and still closed before the answer.
    EXPECT_EQ(QByteArray(channel->view()).size(), 2047);

    // An answer without a closing zero stops at the end of the block.
    std::memset(channel->view() + kToolAnswerOffset, 'b', static_cast<size_t>(kToolAnswerSize));
    EXPECT_EQ(GetAnswerText(*channel), u"b"_s.repeated(kToolAnswerSize));
}

TEST(Channel, BlocksWithoutAnswerAreaAnswerNothing) {
    // The installer's tiny block, and a viewer's block whose job text runs
    // past byte 2048.
    for (const qsizetype size : {qsizetype{4}, kViewerBlockSize}) {
        auto channel = OpenTestChannel(size);
        ASSERT_TRUE(channel);
        std::memset(channel->view(), 'z', static_cast<size_t>(size));
        EXPECT_TRUE(GetAnswerText(*channel).isEmpty()) << size;
    }
}

TEST(Channel, NamesAreGoneAfterClose) {
    TTestChannelNames names;
    auto channel = OpenTestChannel(kToolBlockSize, &names);
    ASSERT_TRUE(channel);
    const QByteArray mapping = PosixObjectName(names.mapping);
    const QByteArray event = PosixObjectName(names.event);
    // While open, another process can reach both objects.
    EXPECT_TRUE(TSharedMemory::Open(names.mapping));
    EXPECT_TRUE(TNamedEvent::Open(names.event));

    CloseChannel(channel);

    EXPECT_FALSE(channel);
    errno = 0;
    EXPECT_LT(shm_open(mapping.constData(), O_RDONLY, 0), 0);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(sem_open(event.constData(), 0), SEM_FAILED);
    EXPECT_EQ(errno, ENOENT);
}

// A run that ended abnormally leaves its objects behind under the fixed
// names; the next job must not see its bytes or its signal.
TEST(Channel, StartsFreshOverLeftoversOfAnEarlierRun) {
    const TTestChannelNames names = UniqueChannelNames();
    // Leftovers made by hand: a block full of old bytes and a set event.
    const QByteArray mapping = PosixObjectName(names.mapping);
    const QByteArray event = PosixObjectName(names.event);
    const int fd = shm_open(mapping.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kToolBlockSize), 0);
    void* old = mmap(nullptr, kToolBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(old, MAP_FAILED);
    std::memset(old, 'x', kToolBlockSize);
    munmap(old, kToolBlockSize);
    close(fd);
    sem_t* sem = sem_open(event.constData(), O_CREAT, 0600, 1u);
    ASSERT_NE(sem, SEM_FAILED);
    sem_close(sem);

    QString error;
    auto channel = OpenChannel(names.mapping, kToolBlockSize, names.event, &error);
    ASSERT_TRUE(channel) << error.toStdString();
    EXPECT_TRUE(AllZero(channel->view(), channel->size()));
    EXPECT_TRUE(GetAnswerText(*channel).isEmpty());
    EXPECT_FALSE(channel->event().tryWait());
}

// Another user's tool (or its crashed run) on the same machine holds objects
// of the same names in its own space: our channel opens fresh beside them and
// leaves them as they are.
TEST(Channel, AnotherUsersObjectsNeverMeetOurs) {
    const TTestChannelNames names = UniqueChannelNames();
    const QByteArray theirMapping = PosixObjectNameOf(names.mapping, getuid() + 1);
    const QByteArray theirEvent = PosixObjectNameOf(names.event, getuid() + 1);
    ASSERT_NE(theirMapping, PosixObjectName(names.mapping));
    const int fd = shm_open(theirMapping.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kToolBlockSize), 0);
    close(fd);
    sem_t* sem = sem_open(theirEvent.constData(), O_CREAT, 0600, 1u);
    ASSERT_NE(sem, SEM_FAILED);
    sem_close(sem);

    QString error;
    auto channel = OpenChannel(names.mapping, kToolBlockSize, names.event, &error);
    ASSERT_TRUE(channel) << error.toStdString();
    EXPECT_FALSE(channel->event().tryWait());
    CloseChannel(channel);
    // Their objects are still there, their signal unconsumed.
    sem = sem_open(theirEvent.constData(), 0);
    ASSERT_NE(sem, SEM_FAILED);
    EXPECT_EQ(sem_trywait(sem), 0);
    sem_close(sem);
    EXPECT_EQ(shm_unlink(theirMapping.constData()), 0);
    EXPECT_EQ(sem_unlink(theirEvent.constData()), 0);
}

TEST(Channel, NamedEventIsAutoReset) {
    const TTestChannelNames names = UniqueChannelNames();
    auto event = TNamedEvent::Create(names.event);
    ASSERT_TRUE(event);
    auto other = TNamedEvent::Open(names.event);
    ASSERT_TRUE(other);

    EXPECT_FALSE(event->wait(std::chrono::milliseconds(30)));
    // Two sets before a wait are one signal, and the wait consumes it.
    EXPECT_TRUE(other->set());
    EXPECT_TRUE(other->set());
    EXPECT_TRUE(event->wait(std::chrono::milliseconds(30)));
    EXPECT_FALSE(event->tryWait());
}

TEST(Channel, UnusableNamesAreRefused) {
    for (const QString& name : {QString(), u"/"_s, u"a/b"_s}) {
        QString error;
        EXPECT_FALSE(OpenChannel(name, kToolBlockSize, u"numira-test-unused"_s, &error))
            << name.toStdString();
        EXPECT_FALSE(error.isEmpty()) << name.toStdString();
    }
}

} // namespace
