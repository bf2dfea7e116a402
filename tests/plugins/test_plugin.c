/* A plug-in for the tests, written against nelvara/plugin.h alone. Its environment says what it
 * does:
 *   NELVARA_TEST_PLUGIN_THREADS, _EVENTS  threads (default 4) reporting events each (10000) as
 *                                         fast as they can, texts "NAME T K"
 *   NELVARA_TEST_PLUGIN_DONE              a file made once every thread has reported all of its
 *                                         events, holding the number of refused reports
 *   NELVARA_TEST_PLUGIN_LOG               a file each start, stop and unload is appended to
 *   NELVARA_TEST_PLUGIN_STATUS_NAME       what start returns (0 unless given)
 *   NELVARA_TEST_PLUGIN_EXPECT            at unload, a file whose presence the log notes
 * NAME is the macro PLUGIN_NAME, so that one source makes several distinguishable plug-ins. */
/* pthreads and clock_gettime under -std=c99. */
#define _POSIX_C_SOURCE 200809L

#include <nelvara/plugin.h>
#include <stdio.h>
#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
typedef HANDLE Thread;
#define THREAD_RETURN DWORD WINAPI
#define THREAD_ARG LPVOID
#else
#include <pthread.h>
typedef pthread_t Thread;
#define THREAD_RETURN void*
#define THREAD_ARG void*
#endif

#define MOST_THREADS 64

static const NelvaraReporter* reporter;
static Thread threads[MOST_THREADS];
static int threadCount;
static long eventsEach;
static volatile long finished;
static volatile long refused;

static void Log(const char* what, const char* extra) {
    const char* path = getenv("NELVARA_TEST_PLUGIN_LOG");
    FILE* log;
    if (!path || !*path) return;
    log = fopen(path, "ab");
    if (!log) return;
    fprintf(log, "%s %s%s\n", what, PLUGIN_NAME, extra);
    fclose(log);
}

static long Add(volatile long* value) {
#ifdef _WIN32
    return InterlockedIncrement(value);
#else
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
#endif
}

static THREAD_RETURN Report(THREAD_ARG argument) {
    const int index = (int)(size_t)argument;
    char text[64];
    long k;
    for (k = 0; k < eventsEach; ++k) {
        snprintf(text, sizeof text, "%s %d %ld", PLUGIN_NAME, index, k);
        if (reporter->report(reporter, 1 + (int)(k % 3), text, k % 2 ? "details" : NULL) != 0)
            Add(&refused);
    }
    if (Add(&finished) == threadCount) {
        const char* path = getenv("NELVARA_TEST_PLUGIN_DONE");
        FILE* done = path && *path ? fopen(path, "wb") : NULL;
        if (done) {
            fprintf(done, "%ld\n", refused);
            fclose(done);
        }
    }
    return 0;
}

static long Setting(const char* name, long otherwise) {
    const char* value = getenv(name);
    return value && *value ? strtol(value, NULL, 10) : otherwise;
}

NELVARA_PLUGIN_EXPORT int NelvaraPluginStart(const NelvaraReporter* host) {
    int k;
    const int status = (int)Setting("NELVARA_TEST_PLUGIN_STATUS_" PLUGIN_NAME, 0);
    Log("start", "");
    if (status != 0) return status;
    reporter = host;
    threadCount = (int)Setting("NELVARA_TEST_PLUGIN_THREADS", 4);
    if (threadCount > MOST_THREADS) threadCount = MOST_THREADS;
    eventsEach = Setting("NELVARA_TEST_PLUGIN_EVENTS", 10000);
    for (k = 0; k < threadCount; ++k) {
#ifdef _WIN32
        threads[k] = CreateThread(NULL, 0, Report, (LPVOID)(size_t)k, 0, NULL);
#else
        pthread_create(&threads[k], NULL, Report, (void*)(size_t)k);
#endif
    }
    return 0;
}

NELVARA_PLUGIN_EXPORT void NelvaraPluginStop(void) {
    int k;
    for (k = 0; k < threadCount; ++k) {
#ifdef _WIN32
        WaitForSingleObject(threads[k], INFINITE);
        CloseHandle(threads[k]);
#else
        pthread_join(threads[k], NULL);
#endif
    }
    threadCount = 0;
    /* Reported while stopping: still in the host's outputs. */
    if (reporter) reporter->report(reporter, 2, PLUGIN_NAME " stopping", NULL);
    Log("stop", "");
}

#if defined(__GNUC__)
__attribute__((destructor)) static void Unloaded(void) {
    const char* expect = getenv("NELVARA_TEST_PLUGIN_EXPECT");
    FILE* file = expect && *expect ? fopen(expect, "r") : NULL;
    if (file) fclose(file);
    Log("unload", file ? " after the outputs" : " before the outputs");
}
#endif
