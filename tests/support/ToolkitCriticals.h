#pragma once
// Fails the running test on a critical message of the toolkit's libraries
// (an assertion of GTK, GLib or Pango), which otherwise only goes to the
// console: e.g. a text with a NUL handed to the screen.
#include <gtest/gtest.h>

#include <glib.h>

#include <vector>

class FailOnToolkitCriticals
{
public:
    FailOnToolkitCriticals()
    {
        for (const char* domain : domains)
            ids.push_back(g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL |
                                                                   G_LOG_FLAG_RECURSION),
                                            &report, nullptr));
    }
    ~FailOnToolkitCriticals()
    {
        for (size_t i = 0; i < ids.size(); ++i)
            g_log_remove_handler(domains[i], ids[i]);
    }
    FailOnToolkitCriticals(const FailOnToolkitCriticals&) = delete;
    FailOnToolkitCriticals& operator=(const FailOnToolkitCriticals&) = delete;

private:
    static void report(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer)
    {
        ADD_FAILURE() << domain << "-CRITICAL: " << message;
    }
    static constexpr const char* domains[] = {"Gtk", "Gdk", "GLib", "GLib-GObject", "Pango"};
    std::vector<guint> ids;
};
