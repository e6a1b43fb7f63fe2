/* A stand-in for a book on Windows: records how it was started and exits.
 *
 * Appends one record to the file named by RECORD_RUN_OUT, with one write so
 * that runs at the same moment never interleave, in the form that
 * tests/platform/record_run_log.h reads:
 *   pid=<process id>
 *   argc=<count>
 *   argv[<i>]=<element>      as the C runtime splits the command line
 *   cwd=<working directory>
 *   mark=<RECORD_RUN_MARK>   or the line "mark-unset"
 *   end
 * All text is UTF-8.
 */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char record[65536];
static size_t used;

static void add_text(const char* text) {
  size_t length = strlen(text);
  if (used + length + 1 >= sizeof record) ExitProcess(2);
  memcpy(record + used, text, length);
  used += length;
}

static void add_wide(const wchar_t* text) {
  char buffer[8192];
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
  if (length <= 0) ExitProcess(3);
  add_text(buffer);
}

int main(void) {
  char number[64];
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  snprintf(number, sizeof number, "pid=%lu\nargc=%d\n", (unsigned long)GetCurrentProcessId(), count);
  add_text(number);
  for (int i = 0; i < count; ++i) {
    snprintf(number, sizeof number, "argv[%d]=", i);
    add_text(number);
    add_wide(arguments[i]);
    add_text("\n");
  }
  wchar_t folder[4096];
  GetCurrentDirectoryW(4096, folder);
  add_text("cwd=");
  add_wide(folder);
  add_text("\n");
  wchar_t mark[4096];
  if (GetEnvironmentVariableW(L"RECORD_RUN_MARK", mark, 4096) > 0) {
    add_text("mark=");
    add_wide(mark);
    add_text("\n");
  } else {
    add_text("mark-unset\n");
  }
  add_text("end\n");

  wchar_t out[4096];
  if (GetEnvironmentVariableW(L"RECORD_RUN_OUT", out, 4096) == 0) return 1;
  HANDLE file = CreateFileW(out, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, record, (DWORD)used, &written, NULL);
  CloseHandle(file);
  return 0;
}
