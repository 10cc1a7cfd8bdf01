// SPDX-License-Identifier: GPL-2.0-or-later
// Preloaded into the program, makes thread creation fail as it does under a small process limit
// or without memory: pthread_create fails with EAGAIN from the call numbered
// TELVESSA_FAIL_THREADS_FROM on (1 for the first; 0 or unset: never). Each call writes how many
// calls there were so far to TELVESSA_THREADS_COUNTED, when set. Only the program itself is
// touched: the shell that starts it and its children run as usual.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<int> calls{0};

bool isTheProgram()
{
    static const bool program = std::strcmp(program_invocation_short_name, "korvani") == 0;
    return program;
}

void writeCount(int count)
{
    const char *path = std::getenv("TELVESSA_THREADS_COUNTED");
    if (!path)
        return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d\n", count);
    const ssize_t written = ::write(fd, text, size_t(length));
    (void)written;
    ::close(fd);
}

} // namespace

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *),
                              void *arg)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!isTheProgram())
        return real(thread, attr, start, arg);
    const int call = ++calls;
    writeCount(call);
    const char *from = std::getenv("TELVESSA_FAIL_THREADS_FROM");
    const int failFrom = from ? std::atoi(from) : 0;
    if (failFrom > 0 && call >= failFrom)
        return EAGAIN;
    return real(thread, attr, start, arg);
}
