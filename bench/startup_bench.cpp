// Start-up of the program beside an empty window of the same size built the
// same way, measured from outside both alike: from just before exec to the
// moment the window first shows, whole, what the program draws in it.
//
// The bench watches the root window for new top-level windows (SubstructureNotify);
// when one is mapped it takes a Damage object on it and follows what is drawn.
// Damage alone cannot tell the client's frame from the server's: mapping a window
// with no background reports the whole window damaged while it is still black.
// So a first launch of each program is left to settle and its window's pixels are
// kept; in the timed launches the window is read back whenever the drawing pauses,
// and the frame is the first moment it matches those pixels. Without a display the
// bench starts its own Xvfb.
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
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

struct Frame {
    double ms = -1; // exec to the first whole frame; below 0 when none came
    int width = 0, height = 0;
    std::string pixels; // the window's settled content, from a settling launch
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

// The window's pixels, rows without their padding; empty when it cannot be read.
std::string windowPixels(Display *dpy, Window window, int width, int height)
{
    XImage *image = XGetImage(dpy, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::string pixels;
    const int rowBytes = width * image->bits_per_pixel / 8;
    pixels.reserve(size_t(rowBytes) * height);
    for (int y = 0; y < height; ++y)
        pixels.append(image->data + size_t(y) * image->bytes_per_line, rowBytes);
    XDestroyImage(image);
    return pixels;
}

// Launches args and follows its first top-level window. Without a reference the
// window is left to settle (no drawing for settleTime) and its pixels are kept;
// with one, the frame is the first pause in the drawing at which the window holds
// exactly those pixels.
Frame launch(Display *dpy, int damageEvent, const std::vector<std::string> &args,
             const std::string *reference = nullptr)
{
    constexpr auto settleTime = std::chrono::milliseconds(700);
    Frame frame;
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, True);

    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(args);
    const Clock::time_point deadline = start + std::chrono::seconds(20);

    Window window = 0;
    bool fresh = false; // drawn since the window was last read
    Clock::time_point lastDrawn = start;
    XEvent e;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now > deadline)
            break;
        if (window && !XPending(dpy)) {
            if (!reference && now - lastDrawn > settleTime) {
                frame.pixels = windowPixels(dpy, window, frame.width, frame.height);
                frame.ms = std::chrono::duration<double, std::milli>(lastDrawn - start).count();
                break;
            }
            if (reference && fresh) {
                fresh = false;
                if (windowPixels(dpy, window, frame.width, frame.height) == *reference) {
                    frame.ms = std::chrono::duration<double, std::milli>(lastDrawn - start).count();
                    break;
                }
            }
        }
        if (!waitEvent(dpy, &e, std::min(deadline, Clock::now() + std::chrono::milliseconds(20))))
            continue;
        if (!window && e.type == MapNotify && e.xmap.event == root && !e.xmap.override_redirect) {
            window = e.xmap.window;
            XDamageCreate(dpy, window, XDamageReportRawRectangles);
            XWindowAttributes a;
            XGetWindowAttributes(dpy, window, &a);
            frame.width = a.width;
            frame.height = a.height;
            // Whatever was drawn before the Damage object existed is read at once.
            fresh = true;
            lastDrawn = Clock::now();
        } else if (window && e.type == damageEvent + XDamageNotify
                   && reinterpret_cast<const XDamageNotifyEvent &>(e).drawable == window) {
            fresh = true;
            lastDrawn = Clock::now();
        }
    }
    // The Damage object goes with the window.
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
    // What the program keeps between starts, its own for the bench: a recovery
    // copy left in the user's folder would open with a question, and the
    // settling launch leaves the timed ones what any later start finds.
    char kept[] = "/tmp/startup_bench-XXXXXX";
    if (mkdtemp(kept)) {
        setenv("XDG_STATE_HOME", (std::string(kept) + "/state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (std::string(kept) + "/cache").c_str(), 1);
    }

    // One settling launch of each first: it fills the file cache, gives the size,
    // and keeps the pixels each window settles on.
    const Frame first = launch(dpy, damageEvent, {program});
    if (first.ms < 0 || first.pixels.empty()) {
        std::fprintf(stderr, "%s showed no window\n", program.c_str());
        return 1;
    }
    const std::vector<std::string> emptyArgs{empty, std::to_string(first.width), std::to_string(first.height)};
    const Frame firstEmpty = launch(dpy, damageEvent, emptyArgs);
    if (firstEmpty.ms < 0 || firstEmpty.pixels.empty()) {
        std::fprintf(stderr, "%s showed no window\n", empty.c_str());
        return 1;
    }

    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        const Frame e = launch(dpy, damageEvent, emptyArgs, &firstEmpty.pixels);
        const Frame s = launch(dpy, damageEvent, {program}, &first.pixels);
        if (e.ms >= 0)
            theirs.push_back(e.ms);
        if (s.ms >= 0)
            ours.push_back(s.ms);
    }
    std::printf("window %d x %d, %d runs each, alternating\n", first.width, first.height, runs);
    std::printf("exec to the settled window first shown: program median %.1f ms, empty window median %.1f ms, ratio %.2f\n",
                median(ours), median(theirs), median(ours) / median(theirs));
    if (int(ours.size()) < runs || int(theirs.size()) < runs)
        std::printf("(runs that never showed the settled window within 20 s: program %d, empty window %d)\n",
                    runs - int(ours.size()), runs - int(theirs.size()));
    XCloseDisplay(dpy);
    if (xvfb)
        stop(xvfb);
    std::error_code ignored;
    std::filesystem::remove_all(kept, ignored);
    return 0;
}
