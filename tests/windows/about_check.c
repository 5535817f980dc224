/* About of ProjectBasics on Windows: the Win32 frmAbout as a user meets it.
 *
 *   about_check.exe [SCREENSHOT.bmp]   (with a display: under Xvfb in Wine)
 *   about_check.exe --no-display       (without one)
 *
 * With a display: About is called three times through IDispatch; each time
 * a watcher thread finds the dialog, checks its caption, fixed frame,
 * client size (5730 x 3555 twips at the screen's DPI) and buttons, and
 * closes it: with Enter, with Esc, and after System Info has shown its
 * message (no program is registered in a fresh prefix). Every About must
 * return S_OK. Without a display About fails at once with error 68.
 * Prints each failure and "PASS n checks"; exits 1 on any failure. */
#include <ole2.h>
#include <oleauto.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

/* The main thread calls About through IDispatch, which does not return while the dialog is up, so
   a second thread has to look at the windows and close them. That watcher finds the dialog by
   thread and title, inspects it through its window handle and posts the keys or clicks that let
   About return. Both threads count their checks here, hence the interlocked increments; the main
   thread reads the totals after it has waited for the last watcher. */
static volatile LONG checks, failures;
/* Names the current round in failure lines. The main thread sets it only while no watcher runs, so
   both threads can read it without a lock. */
static const char* scope = "";

/* A failed check is counted and printed but does not stop the run. The flush gets the line out
   even if a later step hangs. */
#define CHECK(condition, ...)                \
    do {                                     \
        InterlockedIncrement(&checks);       \
        if (!(condition)) {                  \
            InterlockedIncrement(&failures); \
            printf("FAIL [%s] ", scope);     \
            printf(__VA_ARGS__);             \
            printf("\n");                    \
            fflush(stdout);                  \
        }                                    \
    } while (0)

/* The order is tied to main, which casts its round number 0, 1 or 2 to this type and uses the same
   number to pick the scope text. */
typedef enum { kEnter, kEscape, kSysInfo } Closing;

typedef struct {
    DWORD thread; /* the thread that calls About */
    Closing closing;
    const char* screenshot;
} Watch;

typedef struct {
    DWORD thread;
    const wchar_t* title;
    HWND found;
} Search;

/* The thread test keeps out other programs' windows with the same title. FALSE ends the
   enumeration at the first match; without one, found stays NULL. */
static BOOL CALLBACK FindTitled(HWND window, LPARAM l) {
    Search* s = (Search*)l;
    wchar_t title[128];
    if (GetWindowThreadProcessId(window, NULL) == s->thread && IsWindowVisible(window) &&
        GetWindowTextW(window, title, 128) > 0 && wcscmp(title, s->title) == 0) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

/* The visible top-level window of the thread with the title, waiting up to
 * ten seconds for it. */
static HWND WaitForWindow(DWORD thread, const wchar_t* title) {
    for (int i = 0; i < 200; ++i) {
        Search s = {thread, title, NULL};
        EnumWindows(FindTitled, (LPARAM)&s);
        if (s.found != NULL) return s.found;
        Sleep(50);
    }
    return NULL;
}

/* Looks at direct children only, each search going on after the last child found. The text must
   match in full, including the & that marks a button's access key. */
static HWND ChildWithText(HWND parent, const wchar_t* text) {
    HWND child = NULL;
    wchar_t got[512];
    while ((child = FindWindowExW(parent, child, NULL, NULL)) != NULL)
        if (GetWindowTextW(child, got, 512) >= 0 && wcscmp(got, text) == 0) return child;
    return NULL;
}

/* Presses a key in the dialog's focused control, as the keyboard would. */
static void PressKey(DWORD thread, HWND dialog, WPARAM key) {
    GUITHREADINFO info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    /* The focus belongs to the other thread's input state, so it is asked for by thread id; the
       dialog itself takes the key if no control has the focus. */
    HWND target = GetGUIThreadInfo(thread, &info) && info.hwndFocus ? info.hwndFocus : dialog;
    /* Posted keys pass through the dialog's message loop, where Enter and Esc are turned into
       button commands; sent ones would go straight to the control's window procedure. */
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

/* The dialog's client area as a 24-bit BMP file. */
static void SaveScreenshot(HWND dialog, const char* path) {
    RECT r;
    GetClientRect(dialog, &r);
    /* BMP rows are padded to a multiple of 4 bytes: 382 pixels take 1146 bytes, and (1146 + 3) &
       ~3 gives 1148. */
    int w = r.right, h = r.bottom, stride = (w * 3 + 3) & ~3;
    HDC source = GetDC(dialog), memory = CreateCompatibleDC(source);
    /* A positive height means rows from the bottom up, the order a BMP file uses, so the bits can
       be written as they are. */
    BITMAPINFOHEADER header = {sizeof header, w, h, 1, 24, BI_RGB, (DWORD)(stride * h), 0, 0, 0, 0};
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(source, (BITMAPINFO*)&header, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY);
    /* GDI may still hold the copy in its batch; it must be finished before the bits are read
       directly. */
    GdiFlush();
    BITMAPFILEHEADER file = {0x4D42, (DWORD)(sizeof file + sizeof header + stride * h), 0, 0,
                             (DWORD)(sizeof file + sizeof header)};
    FILE* out = fopen(path, "wb");
    if (out != NULL) {
        fwrite(&file, sizeof file, 1, out);
        fwrite(&header, sizeof header, 1, out);
        fwrite(bits, (size_t)(stride * h), 1, out);
        fclose(out);
    }
    /* The bitmap has to be out of the device context before it can be deleted. */
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(dialog, source);
}

static DWORD WINAPI Watcher(void* argument) {
    Watch* watch = (Watch*)argument;
    HWND dialog = WaitForWindow(watch->thread, L"About Larkspan");
    CHECK(dialog != NULL, "no window \"About Larkspan\"");
    if (dialog == NULL) return 0;
    Sleep(300); /* drawn */

    HDC screen = GetDC(NULL);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(NULL, screen);
    RECT client;
    GetClientRect(dialog, &client);
    /* A twip is 1/1440 inch. At 96 DPI the sizes are 5730 * 96 / 1440 = 382 and 3555 * 96 / 1440 =
       237 pixels. */
    int want_w = MulDiv(5730, dpi, 1440), want_h = MulDiv(3555, dpi, 1440);
    CHECK(client.right == want_w && client.bottom == want_h, "client area %ldx%ld, expected %dx%d",
          client.right, client.bottom, want_w, want_h);
    LONG style = GetWindowLongW(dialog, GWL_STYLE);
    /* WS_CAPTION is made of two bits, so the whole mask is compared; one bit alone would not mean
       a title bar. */
    CHECK((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) &&
              !(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)),
          "not a fixed dialog frame: style 0x%08lx", (unsigned long)style);
    HWND ok = ChildWithText(dialog, L"OK");
    HWND sys_info = ChildWithText(dialog, L"&System Info...");
    CHECK(ok != NULL && (GetWindowLongW(ok, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON,
          "OK is not the default button");
    CHECK(sys_info != NULL, "no \"&System Info...\" button");
    CHECK(ChildWithText(dialog, L"Larkspan") != NULL &&
              ChildWithText(dialog, L"Version 1.0.0") != NULL,
          "the title or version label is missing");
    if (watch->screenshot != NULL) SaveScreenshot(dialog, watch->screenshot);

    switch (watch->closing) {
        case kEnter:
            PressKey(watch->thread, dialog, VK_RETURN);
            break;
        case kEscape:
            PressKey(watch->thread, dialog, VK_ESCAPE);
            break;
        case kSysInfo: {
            /* Posted, because a sent click would not return until the message box is closed, and
               closing it is this thread's next task. */
            PostMessageW(sys_info, BM_CLICK, 0, 0);
            /* The comparison is exact, so the title Larkspan does not match the dialog still open
               as About Larkspan. */
            HWND box = WaitForWindow(watch->thread, L"Larkspan");
            CHECK(box != NULL, "no message box after System Info");
            if (box != NULL) {
                HWND text = ChildWithText(box, L"System Information Is Unavailable At This Time");
                CHECK(text != NULL, "the message box does not say the program is unavailable");
                CHECK(IsWindow(dialog), "the About dialog closed with the message box up");
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(50);
                CHECK(!IsWindow(box), "the message box did not close");
            }
            CHECK(IsWindow(dialog), "the About dialog did not stay open");
            PostMessageW(ok, BM_CLICK, 0, 0);
            break;
        }
    }
    return 0;
}

static HRESULT CallAbout(IDispatch* project, EXCEPINFO* exception) {
    OLECHAR name[] = L"About";
    LPOLESTR names = name;
    DISPID id = DISPID_UNKNOWN;
    project->lpVtbl->GetIDsOfNames(project, &IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    DISPPARAMS none = {NULL, NULL, 0, 0};
    /* Cleared first so that main can read scode and the description even when Invoke fills in
       nothing. */
    memset(exception, 0, sizeof *exception);
    return project->lpVtbl->Invoke(project, id, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                   &none, NULL, exception, NULL);
}

int main(int argc, char** argv) {
    CoInitialize(NULL);
    CLSID clsid;
    IDispatch* project = NULL;
    scope = "create";
    HRESULT hr = CLSIDFromProgID(L"Larkspan.ProjectBasics", &clsid);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, &IID_IDispatch, (void**)&project);
    CHECK(SUCCEEDED(hr), "ProjectBasics: 0x%08lx", (unsigned long)hr);
    if (project == NULL) return 1;

    EXCEPINFO exception;
    if (argc == 2 && strcmp(argv[1], "--no-display") == 0) {
        scope = "no display";
        DWORD before = GetTickCount();
        hr = CallAbout(project, &exception);
        /* The low 16 bits of the scode hold the error number: 0x44 is 68. */
        CHECK(hr == DISP_E_EXCEPTION && exception.scode == (SCODE)0x800A0044,
              "About gave 0x%08lx scode 0x%08lx, expected error 68", (unsigned long)hr,
              (unsigned long)exception.scode);
        CHECK(GetTickCount() - before < 5000, "About took %lu ms to fail",
              (unsigned long)(GetTickCount() - before));
    } else {
        static const char* const scopes[] = {"closed with Enter", "closed with Esc",
                                             "System Info, then OK"};
        for (int round = 0; round < 3; ++round) {
            scope = scopes[round];
            Watch watch = {GetCurrentThreadId(), (Closing)round,
                           round == 0 && argc == 2 ? argv[1] : NULL};
            HANDLE watcher = CreateThread(NULL, 0, Watcher, &watch, 0, NULL);
            hr = CallAbout(project, &exception);
            CHECK(hr == S_OK, "About returned 0x%08lx (%ls)", (unsigned long)hr,
                  exception.bstrDescription ? exception.bstrDescription : L"");
            /* The watcher uses watch, which lives in this stack frame, and scope, so it must end
               before the next round changes them. */
            WaitForSingleObject(watcher, INFINITE);
            CloseHandle(watcher);
        }
    }
    project->lpVtbl->Release(project);
    CoUninitialize();
    if (failures == 0) {
        printf("PASS %ld checks\n", checks);
        return 0;
    }
    printf("FAILED %ld of %ld checks\n", failures, checks);
    return 1;
}
