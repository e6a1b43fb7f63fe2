/* A stand-in book for the Windows end-to-end run: writes "book-ran.txt" in
 * its working folder with its command line, argument count, first argument
 * and working folder (UTF-8, one "key=value" per line), then exits 0.
 * The launcher must start it from its own path only, in root_dir. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

static void put(FILE* f, const char* key, const wchar_t* value) {
  char utf8[4 * MAX_PATH + 4096];
  if (!WideCharToMultiByte(CP_UTF8, 0, value, -1, utf8, sizeof utf8, NULL, NULL)) utf8[0] = '\0';
  fprintf(f, "%s=%s\n", key, utf8);
}

int main(void) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  wchar_t cwd[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH + 1, cwd);
  FILE* f = _wfopen(L"book-ran.txt.part", L"wb");
  if (!f) return 2;
  put(f, "cmdline", GetCommandLineW());
  fprintf(f, "argc=%d\n", argc);
  put(f, "argv0", argc > 0 ? argv[0] : L"");
  put(f, "cwd", cwd);
  fclose(f);
  /* Appears whole or not at all for the test that waits for it. */
  return MoveFileExW(L"book-ran.txt.part", L"book-ran.txt", MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}
