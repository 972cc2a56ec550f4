/* The plain Win32 program that files photos the simplest way, as the floor
 * the benchmarks set zorvane-file.exe against under the same Wine.
 *
 *   zorvane-floor copy DATES SOURCE ARCHIVE
 *   zorvane-floor read DATES SOURCE ARCHIVE
 *
 * DATES lists the photos below SOURCE with their capture dates, one a line:
 * "relative/path<TAB>YYYY:MM:DD HH:MM:SS" (the corpus generator writes it).
 * Both modes walk SOURCE with FindFirstFileA, in the order the file system
 * gives, passing over dot-names, and read every file in 64 KiB blocks
 * through CreateFileA and ReadFile; a file that is no listed photo is read
 * no further than its first block (what deciding about it takes).
 *
 * copy: each listed photo is written with WriteFile to
 * ARCHIVE\YYYY\MM\DD\YYYYMMDD-HHMMSS-NN.jpg, NN the first number of its
 * second whose name is free (CREATE_NEW), and flushed with FlushFileBuffers
 * before the next file. Folders are made with CreateDirectoryA when the
 * day differs from the last photo's.
 * read: each listed photo is read whole, and so is every file below
 * ARCHIVE: the bytes a re-filing must read to find every photo held.
 *
 * Prints "files N photos N bytes N" and exits 0, or names what failed and
 * exits 1. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BLOCK_SIZE (64 * 1024)
#define LAST_NUMBER 999

struct Dated {
  char* path; /* relative to SOURCE, with backslashes */
  char date[20];
};

static struct Dated* dates;
static size_t dateCount;
static char block[BLOCK_SIZE];
static unsigned long long filesSeen, photosDone, bytesRead;

static void Die(const char* what, const char* path) {
  fprintf(stderr, "zorvane-floor: %s %s (error %lu)\n", what, path, (unsigned long)GetLastError());
  exit(1);
}

static int ByPath(const void* a, const void* b) {
  return strcmp(((const struct Dated*)a)->path, ((const struct Dated*)b)->path);
}

static void LoadDates(const char* listPath) {
  FILE* list = fopen(listPath, "rb");
  char line[1024];
  size_t room = 0;
  if (!list) Die("cannot open", listPath);
  while (fgets(line, sizeof line, list)) {
    char* tab = strchr(line, '\t');
    char* p;
    if (!tab || strlen(tab + 1) < 19) continue;
    *tab = '\0';
    for (p = line; *p; ++p) {
      if (*p == '/') *p = '\\';
    }
    if (dateCount == room) {
      room = room ? room * 2 : 1024;
      dates = (struct Dated*)realloc(dates, room * sizeof *dates);
      if (!dates) Die("out of memory reading", listPath);
    }
    dates[dateCount].path = _strdup(line);
    memcpy(dates[dateCount].date, tab + 1, 19);
    dates[dateCount].date[19] = '\0';
    ++dateCount;
  }
  fclose(list);
  qsort(dates, dateCount, sizeof *dates, ByPath);
}

static const char* DateOf(const char* relative) {
  struct Dated key;
  const struct Dated* found;
  key.path = (char*)relative;
  found = (const struct Dated*)bsearch(&key, dates, dateCount, sizeof *dates, ByPath);
  return found ? found->date : NULL;
}

static HANDLE OpenToRead(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
  if (h == INVALID_HANDLE_VALUE) Die("cannot open", path);
  return h;
}

/* Reads one block of in; 0 at its end. */
static DWORD ReadBlock(HANDLE in, const char* path) {
  DWORD got = 0;
  if (!ReadFile(in, block, BLOCK_SIZE, &got, NULL)) Die("cannot read", path);
  bytesRead += got;
  return got;
}

static void ReadWhole(const char* path) {
  HANDLE in = OpenToRead(path);
  while (ReadBlock(in, path) > 0) {
  }
  CloseHandle(in);
}

static void ReadFirstBlock(const char* path) {
  HANDLE in = OpenToRead(path);
  ReadBlock(in, path);
  CloseHandle(in);
}

static char archiveRoot[MAX_PATH];
static char lastDay[MAX_PATH];

static void MakeFolder(const char* path) {
  if (!CreateDirectoryA(path, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) Die("cannot make the folder", path);
}

/* Makes ARCHIVE\YYYY\MM\DD for date and puts its path into day. */
static void MakeDayFolders(const char* date, char (*day)[MAX_PATH]) {
  char year[MAX_PATH];
  char month[MAX_PATH];
  snprintf(year, sizeof year, "%s\\%.4s", archiveRoot, date);
  snprintf(month, sizeof month, "%s\\%.2s", year, date + 5);
  snprintf(*day, sizeof *day, "%s\\%.2s", month, date + 8);
  if (strcmp(*day, lastDay) == 0) return;
  MakeFolder(year);
  MakeFolder(month);
  MakeFolder(*day);
  strcpy(lastDay, *day);
}

/* The first free name of date's second, created for writing. */
static HANDLE CreateArchiveCopy(const char* date, char (*dest)[MAX_PATH]) {
  char day[MAX_PATH];
  int number;
  MakeDayFolders(date, &day);
  for (number = 0; number <= LAST_NUMBER; ++number) {
    HANDLE out;
    snprintf(*dest, sizeof *dest, "%s\\%.4s%.2s%.2s-%.2s%.2s%.2s-%02d.jpg", day, date, date + 5, date + 8, date + 11,
             date + 14, date + 17, number);
    out = CreateFileA(*dest, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (out != INVALID_HANDLE_VALUE) return out;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) Die("cannot create", *dest);
  }
  Die("no free number for", *dest);
  return INVALID_HANDLE_VALUE;
}

static void CopyPhoto(const char* path, const char* date) {
  char dest[MAX_PATH];
  HANDLE in = OpenToRead(path);
  HANDLE out = CreateArchiveCopy(date, &dest);
  DWORD got;
  while ((got = ReadBlock(in, path)) > 0) {
    DWORD wrote = 0;
    if (!WriteFile(out, block, got, &wrote, NULL) || wrote != got) Die("cannot write", dest);
  }
  if (!FlushFileBuffers(out)) Die("cannot flush", dest);
  CloseHandle(out);
  CloseHandle(in);
}

static int copying;

/* folder is a full path, relative the same folder below the walk's root
 * ("" at the root). */
static void Walk(const char* folder, const char* relative, void (*each)(const char*, const char*)) {
  char pattern[MAX_PATH];
  WIN32_FIND_DATAA found;
  HANDLE search;
  snprintf(pattern, sizeof pattern, "%s\\*", folder);
  search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    char path[MAX_PATH];
    char below[MAX_PATH];
    if (found.cFileName[0] == '.') continue;
    snprintf(path, sizeof path, "%s\\%s", folder, found.cFileName);
    snprintf(below, sizeof below, "%s%s%s", relative, relative[0] ? "\\" : "", found.cFileName);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Walk(path, below, each);
    } else {
      each(path, below);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

static void FileSource(const char* path, const char* relative) {
  const char* date = DateOf(relative);
  ++filesSeen;
  if (!date) {
    ReadFirstBlock(path);
  } else if (copying) {
    CopyPhoto(path, date);
    ++photosDone;
  } else {
    ReadWhole(path);
    ++photosDone;
  }
}

static void ReadArchived(const char* path, const char* relative) {
  (void)relative;
  ReadWhole(path);
}

int main(int argc, char** argv) {
  if (argc != 5 || (strcmp(argv[1], "copy") != 0 && strcmp(argv[1], "read") != 0)) {
    fprintf(stderr, "usage: zorvane-floor copy|read DATES SOURCE ARCHIVE\n");
    return 2;
  }
  copying = strcmp(argv[1], "copy") == 0;
  LoadDates(argv[2]);
  snprintf(archiveRoot, sizeof archiveRoot, "%s", argv[4]);
  if (copying) MakeFolder(archiveRoot);
  Walk(argv[3], "", FileSource);
  if (!copying) Walk(archiveRoot, "", ReadArchived);
  printf("files %llu photos %llu bytes %llu\n", filesSeen, photosDone, bytesRead);
  return 0;
}
