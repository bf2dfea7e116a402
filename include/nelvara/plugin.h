/* Nelvara's plug-in interface: what a plug-in library exports to report events into the host's
 * event buffer, which the Events panel shows. Valid C99 and C++; it needs nothing else of the
 * project.
 *
 * A plug-in exports two entries:
 *
 *     NELVARA_PLUGIN_EXPORT int NelvaraPluginStart(const NelvaraReporter* reporter);
 *     NELVARA_PLUGIN_EXPORT void NelvaraPluginStop(void);
 *
 * The host calls NelvaraPluginStart once, on its UI thread, after the panel is open; 0 means the
 * plug-in started, any other value is an error the host names before it exits. The reporter stays
 * valid until NelvaraPluginStop has returned. The host calls NelvaraPluginStop once as it closes,
 * the plug-ins in the reverse of their start order; once it returns the plug-in reports no more
 * and must have joined any thread of its own, for the library is unloaded after it.
 */
#ifndef NELVARA_PLUGIN_H
#define NELVARA_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define NELVARA_PLUGIN_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define NELVARA_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define NELVARA_PLUGIN_EXPORT
#endif

/* The version of this interface. A host fills the reporter's version with the one it was built
 * with; the members below are there from the version noted beside them. */
#define NELVARA_PLUGIN_VERSION 1

/* The event types with an icon in the panel. Any other 32-bit value is kept as it is and shown
 * without one. */
#define NELVARA_INFORMATION 1
#define NELVARA_WARNING 2
#define NELVARA_ERROR 3

/* What report and report_at return. */
#define NELVARA_REPORT_OK 0         /* the event is in the host's buffer */
#define NELVARA_REPORT_NO_TEXT 1    /* text is NULL (or self is) */
#define NELVARA_REPORT_STOPPED 2    /* the plug-in's NelvaraPluginStop has been called */
#define NELVARA_REPORT_NO_MEMORY 3  /* the host could not take the event */
#define NELVARA_REPORT_BAD_UTF8 4   /* text or details is not valid UTF-8 */
#define NELVARA_REPORT_BAD_TIME 5   /* report_at's time is not a time of the events file */
#define NELVARA_REPORT_HOST_FAULT 6 /* anything else went wrong in the host */

typedef struct NelvaraReporter NelvaraReporter;

/* The host's side, handed to NelvaraPluginStart. Check size before using a member past the
 * ones of version 1: a member is there when its end is within size. */
struct NelvaraReporter {
    /* sizeof(NelvaraReporter) as the host was built; the structure only grows at its end. */
    unsigned int size;
    /* NELVARA_PLUGIN_VERSION as the host was built. */
    unsigned int version;

    /* (1) Reports one event, stamped with the host's local time as it is accepted. type as in
     * the events file (NELVARA_INFORMATION, NELVARA_WARNING, NELVARA_ERROR or any other 32-bit
     * value); text and details NUL-terminated UTF-8, details may be NULL (no details). The
     * strings are copied before it returns. Invalid UTF-8 is refused, as a line of the events
     * file holding it is. Callable from any thread at any rate: it never waits for the UI
     * thread, only for the buffer's lock, and an event for which it returned NELVARA_REPORT_OK
     * is never dropped. */
    int (*report)(const NelvaraReporter* self, int type, const char* text, const char* details);

    /* (1) As report, with the event's own time: "2024-12-31T23:59:07.999999", as the events
     * file's "time" field (the fraction is optional; "not-a-date-time", "+infinity" and
     * "-infinity" are taken too). A NULL time stamps the event as report does. */
    int (*report_at)(const NelvaraReporter* self, int type, const char* time, const char* text,
                     const char* details);

    /* The host's own; a plug-in leaves it alone. */
    void* host;
};

/* The entries' types, for a host that looks them up. */
typedef int (*NelvaraPluginStartFunction)(const NelvaraReporter* reporter);
typedef void (*NelvaraPluginStopFunction)(void);

#ifdef __cplusplus
}
#endif

#endif /* NELVARA_PLUGIN_H */
