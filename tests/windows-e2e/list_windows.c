/* Lists the shown windows of the Wine session for the end-to-end run: one
 * line per window, indented by depth, children under their parent:
 *   <hwnd> "<class>" "<title>" <left> <top> <width> <height>
 * in screen coordinates (which under Wine without a virtual desktop are the
 * X display's). Tk on Windows makes a child window per widget, so a test can
 * find a widget's place on the screen here. Output is UTF-8. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>

static void print_window(HWND w, int depth) {
  wchar_t cls[256], title[512];
  char cls8[1024], title8[2048];
  RECT r;
  GetClassNameW(w, cls, 256);
  GetWindowTextW(w, title, 512);
  WideCharToMultiByte(CP_UTF8, 0, cls, -1, cls8, sizeof cls8, NULL, NULL);
  WideCharToMultiByte(CP_UTF8, 0, title, -1, title8, sizeof title8, NULL, NULL);
  GetWindowRect(w, &r);
  printf("%*s%p \"%s\" \"%s\" %ld %ld %ld %ld\n", depth * 2, "", (void*)w, cls8, title8, r.left, r.top,
         r.right - r.left, r.bottom - r.top);
}

struct walk {
  HWND parent;
  int depth;
};

static BOOL CALLBACK on_child(HWND w, LPARAM lp) {
  struct walk* at = (struct walk*)lp;
  /* EnumChildWindows visits every descendant; keep the direct ones here and
   * recurse, so the listing shows the tree. */
  if (GetParent(w) != at->parent || !IsWindowVisible(w)) return TRUE;
  print_window(w, at->depth);
  struct walk below = {w, at->depth + 1};
  EnumChildWindows(w, on_child, (LPARAM)&below);
  return TRUE;
}

static BOOL CALLBACK on_top(HWND w, LPARAM lp) {
  (void)lp;
  if (!IsWindowVisible(w)) return TRUE;
  print_window(w, 0);
  struct walk below = {w, 1};
  EnumChildWindows(w, on_child, (LPARAM)&below);
  return TRUE;
}

int main(void) {
  EnumWindows(on_top, 0);
  fflush(stdout);
  return 0;
}
