/* An example plug-in: it reports an event of each severity as it starts, then one a second
 * from a thread of its own until the host stops it. It needs nothing but nelvara/plugin.h.
 *
 *     cc -std=c99 -shared -fPIC -I include examples/plugin/example_plugin.c \
 *         -o example-plugin.so -lpthread
 */
/* pthreads and clock_gettime under -std=c99. */
#define _POSIX_C_SOURCE 200809L

#include <nelvara/plugin.h>
#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <time.h>
#endif

/* Set before the thread is created and cleared after it is joined, so Tick can read it without a
   lock. */
static const NelvaraReporter* reporter;

#ifdef _WIN32
static HANDLE thread;
static HANDLE stopping;

static DWORD WINAPI Tick(LPVOID unused) {
    unsigned long count = 0;
    char text[64];
    (void)unused;
    /* The wait is also the timer: a timeout after 1000 ms means a tick is due, and a set event
       ends the loop at once. */
    while (WaitForSingleObject(stopping, 1000) == WAIT_TIMEOUT) {
        snprintf(text, sizeof text, "Example plug-in: tick %lu", ++count);
        reporter->report(reporter, NELVARA_INFORMATION, text, NULL);
    }
    return 0;
}
#else
static pthread_t thread;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
/* Once the thread runs, this is read and written only under lock. */
static int stopping;

static void* Tick(void* unused) {
    unsigned long count = 0;
    char text[64];
    struct timespec due;
    (void)unused;
    /* The default condition variable measures its deadline on this clock. The deadline then moves
       on by whole seconds from this first reading, so the time a report takes does not add up as
       drift. */
    clock_gettime(CLOCK_REALTIME, &due);
    pthread_mutex_lock(&lock);
    while (!stopping) {
        due.tv_sec += 1;
        if (pthread_cond_timedwait(&wake, &lock, &due) == 0 || stopping) continue;
        /* The report is made without the lock, so that NelvaraPluginStop can set its flag while a
           report is under way. */
        pthread_mutex_unlock(&lock);
        snprintf(text, sizeof text, "Example plug-in: tick %lu", ++count);
        reporter->report(reporter, NELVARA_INFORMATION, text, NULL);
        pthread_mutex_lock(&lock);
    }
    pthread_mutex_unlock(&lock);
    return NULL;
}
#endif

NELVARA_PLUGIN_EXPORT int NelvaraPluginStart(const NelvaraReporter* host) {
    reporter = host;
    host->report(host, NELVARA_INFORMATION, "Example plug-in: started",
                 "It reports one event a second until the host stops it.");
    host->report(host, NELVARA_WARNING, "Example plug-in: the preview cache is nearly full",
                 "92% of 2 GB in use.\nOld frames are dropped first.");
    host->report(host, NELVARA_ERROR, "Example plug-in: could not open the LUT file",
                 "looks/teal-orange.cube: no such file.\nThe clip is shown without it.");
#ifdef _WIN32
    /* Manual reset and not yet set: once set, it stays set. */
    stopping = CreateEventW(NULL, TRUE, FALSE, NULL);
    if (!stopping) return 1;
    thread = CreateThread(NULL, 0, Tick, NULL, 0, NULL);
    if (!thread) {
        CloseHandle(stopping);
        return 2;
    }
#else
    /* Clears what an earlier stop left behind, or a new thread would end at once. No lock is
       needed, as the thread does not exist yet. */
    stopping = 0;
    if (pthread_create(&thread, NULL, Tick, NULL) != 0) return 2;
#endif
    return 0;
}

NELVARA_PLUGIN_EXPORT void NelvaraPluginStop(void) {
#ifdef _WIN32
    SetEvent(stopping);
    /* The thread must have ended before the handles are closed, since Tick waits on one of them. */
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(stopping);
#else
    /* Setting the flag under the lock keeps the signal from falling between Tick's test of the
       flag and its wait, where it would be lost and the stop held up until the next deadline. */
    pthread_mutex_lock(&lock);
    stopping = 1;
    pthread_cond_signal(&wake);
    pthread_mutex_unlock(&lock);
    pthread_join(thread, NULL);
#endif
    reporter = NULL;
}
