/* The yardstick of the Short report: a plain single-threaded C program that
 * writes the same lines as `tallysum report --from FROM --to TO -o OUT` for
 * every record of a log in the date range, and the TOTAL line, and puts its
 * file in place as the report does (written beside, synced, renamed, the
 * directory synced). It knows the records of a sound log (real stamps, any
 * length of days); the benchmark compares its bytes with the report's.
 * With NAME, only the entries whose name (its eight positions, upper-cased)
 * holds NAME: the yardstick of the scan for a rare name, as plainly as it
 * can be written (the date range first, then the name).
 *
 *   short_scanner LOG OUT FROM TO [NAME]      (dates as YYYYMMDD)
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Reads the log block by block, formats each record in the date range into one static buffer, and
   writes that out whenever it reaches kOut bytes. The put functions take a write position and
   return the one behind their text, so a line is built by chaining them; main then stores the end
   in used, which flushOut writes up to and resets. Two sums of seconds run alongside for the
   closing line. kBlock is a multiple of kRecord, so a full block holds whole records. */
enum { kRecord = 73, kBlock = 14375 * kRecord, kOut = 1 << 20 };

static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

/* The buffer is checked after a line is added, not before, so a line may start just below kOut.
   The extra 512 bytes take that line, and the TOTAL line too. */
static char out[kOut + 512];
static size_t used;
static int fd;

static void flushOut(void) {
  size_t done = 0;
  while (done < used) {
    /* A write may take fewer bytes than asked, so the loop goes on from where it stopped. */
    const ssize_t n = write(fd, out + done, used - done);
    if (n <= 0) {
      perror("short_scanner: write");
      exit(1);
    }
    done += (size_t)n;
  }
  used = 0;
}

static int leapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

static int realDate(int y, int m, int d) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return 0;
  if (d <= 28) return 1; /* in every month of every year */
  return d <= kDays[m - 1] + (m == 2 && leapYear(y));
}

/* Days from 1 March of year 0, for differences only. */
static int64_t dayNumber(int y, int m, int d) {
  /* January and February count as months 13 and 14 of the year before, which puts the leap day at
     the year's end. From 28 February to 1 March 2024 the difference is then 2. */
  if (m < 3) {
    y -= 1;
    m += 12;
  }
  return 365 * (int64_t)y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + d;
}

/* The seconds from the log-on to the log-off stamp; -1 when a stamp is no
 * real date and time. An entry that ends on its day needs no day numbers. */
static int64_t elapsed(const uint8_t* on, const uint8_t* off) {
  const int onYear = on[2] | on[3] << 8, offYear = off[2] | off[3] << 8;
  if (on[4] >= 24 || on[5] >= 60 || on[6] >= 60 || off[4] >= 24 || off[5] >= 60 || off[6] >= 60)
    return -1;
  const int64_t clock = (off[4] - on[4]) * 3600 + (off[5] - on[5]) * 60 + (off[6] - on[6]);
  if (memcmp(on, off, 4) == 0) return realDate(onYear, on[1], on[0]) ? clock : -1;
  if (!realDate(onYear, on[1], on[0]) || !realDate(offYear, off[1], off[0])) return -1;
  return (dayNumber(offYear, off[1], off[0]) - dayNumber(onYear, on[1], on[0])) * 86400 + clock;
}

static char* putNumber(char* at, int64_t v) {
  char digits[24];
  int n = 0;
  if (v < 0) {
    *at++ = '-';
    v = -v;
  }
  do {
    /* Digits come out lowest first and are copied back in reverse; the do loop gives zero its one
       digit. */
    digits[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) *at++ = digits[--n];
  return at;
}

static char* putTwo(char* at, int64_t v, char fill) {
  /* Two is a minimum width: 7 becomes "07" or " 7" by the fill, while 123 hours keep all three
     digits. */
  if (v < 0 || v >= 100) return putNumber(at, v);
  at[0] = v < 10 ? fill : (char)('0' + v / 10);
  at[1] = (char)('0' + v % 10);
  return at + 2;
}

static char* putText(char* at, const uint8_t* text, size_t n) {
  /* Control bytes become blanks so that they cannot break the line; bytes from 128 up pass
     unchanged. */
  for (size_t i = 0; i < n; ++i) *at++ = text[i] < 32 ? ' ' : (char)text[i];
  return at;
}

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    fprintf(stderr, "usage: short_scanner LOG OUT FROM TO [NAME]\n");
    return 2;
  }
  const long from = atol(argv[3]), to = atol(argv[4]);
  char name[9] = {0};
  size_t nameLength = 0;
  if (argc == 6) {
    for (; nameLength < 8 && argv[5][nameLength] != 0; ++nameLength) {
      const char c = argv[5][nameLength];
      name[nameLength] = c >= 'a' && c <= 'z' ? (char)(c - 32) : c;
    }
  }
  const char lowerFirst = name[0] >= 'A' && name[0] <= 'Z' ? (char)(name[0] + 32) : name[0];
  const int in = open(argv[1], O_RDONLY);
  char work[4096];
  snprintf(work, sizeof work, "%s.work", argv[2]);
  fd = open(work, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || fd < 0) {
    perror("short_scanner");
    return 1;
  }
  static uint8_t block[kBlock];
  int64_t all = 0, matched = 0;
  size_t have = 0;
  for (;;) {
    const ssize_t n = read(in, block + have, kBlock - have);
    if (n < 0) {
      perror("short_scanner: read");
      return 1;
    }
    have += (size_t)n;
    const size_t whole = have / kRecord * kRecord;
    for (size_t at = 0; at < whole; at += kRecord) {
      const uint8_t* r = block + at;
      const uint8_t* on = r + 9;
      const uint8_t* off = r + 16;
      const int onYear = on[2] | on[3] << 8, offYear = off[2] | off[3] << 8;
      const int64_t s = elapsed(on, off);
      if (s > 0) all += s;
      const long onDate = onYear * 10000L + on[1] * 100L + on[0];
      const long offDate = offYear * 10000L + off[1] * 100L + off[0];
      if (onDate < from || offDate > to) continue;
      if (nameLength > 0) {
        int found = 0;
        for (size_t i = 0; !found && i + nameLength <= 8; ++i) {
          const uint8_t first = r[1 + i];
          if (first != (uint8_t)name[0] && first != (uint8_t)lowerFirst) continue;
          size_t k = 1;
          while (k < nameLength) {
            const uint8_t c = r[1 + i + k];
            if ((c >= 'a' && c <= 'z' ? c - 32 : c) != (uint8_t)name[k]) break;
            ++k;
          }
          found = k == nameLength;
        }
        if (!found) continue;
      }
      if (s > 0) matched += s;
      char* o = out + used;
      o = putText(o, r + 1, 8);
      *o++ = '|';
      *o++ = ' ';
      o = putText(o, r + 24, 8);
      *o++ = '|';
      *o++ = ' ';
      o = putTwo(o, on[0], '0');
      *o++ = ' ';
      memcpy(o, kMonths + 3 * (on[1] - 1), 3);
      o += 3;
      *o++ = ' ';
      o = putTwo(o, onYear % 100, '0');
      *o++ = ' ';
      if (s < 0) {
        memcpy(o, "| ** No Times **", 16);
        o += 16;
      } else {
        memcpy(o, "| Total ", 8);
        o = putTwo(o + 8, s / 3600, ' ');
        *o++ = ':';
        o = putTwo(o, s % 3600 / 60, ' ');
        *o++ = ':';
        o = putTwo(o, s % 60, ' ');
      }
      memcpy(o, " | ", 3);
      o += 3;
      o = putText(o, r + 33, r[32] < 30 ? r[32] : 30);
      *o++ = '\r';
      *o++ = '\n';
      used = (size_t)(o - out);
      if (used >= kOut) flushOut();
    }
    memmove(block, block + whole, have - whole);
    have -= whole;
    if (n == 0) break;
  }
  char* o = out + used;
  o += sprintf(
      o, "TOTAL:  Hours: %lld  Minutes: %lld  Seconds: %lld   %7.4f  %% of computer usage\r\n",
      (long long)(matched / 3600), (long long)(matched % 3600 / 60), (long long)(matched % 60),
      all > 0 ? (double)matched / (double)all * 100.0 : 0.0);
  used = (size_t)(o - out);
  flushOut();
  if (fsync(fd) != 0 || close(fd) != 0 || rename(work, argv[2]) != 0) {
    perror("short_scanner");
    return 1;
  }
  char directory[4096];
  snprintf(directory, sizeof directory, "%s", argv[2]);
  char* slash = strrchr(directory, '/');
  if (slash != NULL)
    *slash = 0;
  else
    strcpy(directory, ".");
  const int dir = open(directory, O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  close(in);
  return 0;
}
