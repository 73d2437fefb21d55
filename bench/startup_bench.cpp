// Start-up of the program beside an empty window of the same size built the
// same way, measured from outside both alike: from just before exec to the
// moment the window's whole area has been painted once after it was mapped.
//
// The bench watches the root window for new top-level windows (SubstructureNotify);
// when one is mapped it takes a Damage object on it and collects the rectangles the
// client draws until they cover the window. The background the server paints on
// mapping comes before the Damage object exists, so only the client's own frame
// counts. Without a display it starts its own Xvfb.
//
//   startup_bench [runs] [program] [empty window program]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

struct Frame {
    double ms = -1; // exec to the first whole frame; below 0 when none came
    int width = 0, height = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

pid_t spawn(const std::vector<std::string> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Their output would keep the bench's pipe open and mix with its figures.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits for an event of the display or until deadline; false on time-out.
bool waitEvent(Display *dpy, XEvent *e, Clock::time_point deadline)
{
    while (!XPending(dpy)) {
        if (Clock::now() > deadline)
            return false;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(dpy), &fds);
        timeval tv{0, 2000};
        select(ConnectionNumber(dpy) + 1, &fds, nullptr, nullptr, &tv);
    }
    XNextEvent(dpy, e);
    return true;
}

Frame launch(Display *dpy, int damageEvent, const std::vector<std::string> &args)
{
    Frame frame;
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, True);

    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(args);
    const Clock::time_point deadline = start + std::chrono::seconds(20);

    Window window = 0;
    Damage damage = 0;
    Region painted = XCreateRegion();
    XEvent e;
    while (waitEvent(dpy, &e, deadline)) {
        if (!window && e.type == MapNotify && e.xmap.event == root && !e.xmap.override_redirect) {
            window = e.xmap.window;
            damage = XDamageCreate(dpy, window, XDamageReportRawRectangles);
            XWindowAttributes a;
            XGetWindowAttributes(dpy, window, &a);
            frame.width = a.width;
            frame.height = a.height;
            XFlush(dpy);
        } else if (window && e.type == damageEvent + XDamageNotify) {
            const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(e);
            if (getenv("STARTUP_BENCH_TRACE"))
                std::fprintf(stderr, "damage %d,%d %dx%d more %d\n", d.area.x, d.area.y, d.area.width, d.area.height, d.more);
            if (d.drawable != window)
                continue;
            XRectangle r{short(d.area.x), short(d.area.y), (unsigned short)d.area.width,
                         (unsigned short)d.area.height};
            XUnionRectWithRegion(&r, painted, painted);
            if (XRectInRegion(painted, 0, 0, frame.width, frame.height) == RectangleIn) {
                frame.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
        }
    }
    XDestroyRegion(painted);
    // The Damage object goes with the window.
    (void)damage;
    XSelectInput(dpy, root, NoEventMask);
    stop(pid);
    XSync(dpy, True);
    return frame;
}

std::string besideSelf(const char *argv0, const std::string &relative)
{
    std::string self = argv0;
    const auto slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + relative;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string program = argc > 2 ? argv[2] : besideSelf(argv[0], "../sleevo");
    const std::string empty = argc > 3 ? argv[3] : besideSelf(argv[0], "empty_window");

    // A display of our own when there is none.
    pid_t xvfb = 0;
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) {
        const std::string name = ":" + std::to_string(90 + getpid() % 500);
        xvfb = spawn({"/usr/bin/Xvfb", name, "-screen", "0", "1920x1080x24", "-noreset", "-nolisten", "tcp"});
        setenv("DISPLAY", name.c_str(), 1);
    }
    Display *dpy = nullptr;
    for (int i = 0; i < 200 && !dpy; ++i) {
        dpy = XOpenDisplay(nullptr);
        if (!dpy)
            usleep(25000);
    }
    if (!dpy) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "the display has no DAMAGE extension\n");
        return 1;
    }
    // A window that goes away while it is watched is no failure of the bench.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    unsetenv("QT_QPA_PLATFORM");

    // One launch of each first, to fill the file cache and to learn the size.
    const Frame first = launch(dpy, damageEvent, {program});
    if (first.ms < 0) {
        std::fprintf(stderr, "%s showed no window\n", program.c_str());
        return 1;
    }
    const std::vector<std::string> emptyArgs{empty, std::to_string(first.width), std::to_string(first.height)};
    launch(dpy, damageEvent, emptyArgs);

    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        const Frame e = launch(dpy, damageEvent, emptyArgs);
        const Frame s = launch(dpy, damageEvent, {program});
        if (e.ms >= 0)
            theirs.push_back(e.ms);
        if (s.ms >= 0)
            ours.push_back(s.ms);
    }
    std::printf("window %d x %d, %d runs each, alternating\n", first.width, first.height, runs);
    std::printf("exec to first whole frame: program median %.1f ms, empty window median %.1f ms, ratio %.2f\n",
                median(ours), median(theirs), median(ours) / median(theirs));
    if (int(ours.size()) < runs || int(theirs.size()) < runs)
        std::printf("(runs without a frame within 20 s: program %d, empty window %d)\n",
                    runs - int(ours.size()), runs - int(theirs.size()));
    XCloseDisplay(dpy);
    if (xvfb)
        stop(xvfb);
    return 0;
}
