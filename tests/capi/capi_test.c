/* libplumeread as a C program sees it (this file is C99, not C++): every function, its NULL and
 * bad-option paths, the write callback and its stop, one options value shared by threads, and on every
 * fixture in every mode the same bytes as plumeread-cli.
 *   capi_test PLUMEREAD_CLI DATA_FOLDER VERSION */
#define _POSIX_C_SOURCE 200809L
#include <dirent.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include "plumeread.h"

/* Only the main thread touches this counter. The decoding threads report through their own job
   instead, so it needs no lock. */
static int failures = 0;

/* A failed check is printed and counted and the run goes on, so a check doesn't protect the lines
   after it. Unlike assert, the condition is evaluated in every build, so calls with side effects
   may stand inside it. The do-while makes it one statement, usable as a loop body without braces. */
#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: FAIL %s\n", __FILE__, __LINE__, #condition);    \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

/* Growable bytes that may hold NULs, so length counts and not strlen. After an append, capacity is
   at least length + 1. Whoever holds the buffer frees bytes. */
typedef struct {
  char *bytes;
  size_t length;
  size_t capacity;
} buffer;

static void append(buffer *b, const char *bytes, size_t n) {
  /* The extra 1 makes even an empty append allocate: 0 + 0 + 1 is more than capacity 0, so 4096
     bytes are taken. A first append of 4096 bytes needs 4097 and doubles that to 8192. */
  if (b->length + n + 1 > b->capacity) {
    size_t capacity = b->capacity ? b->capacity : 4096;
    while (capacity < b->length + n + 1) capacity *= 2;
    b->bytes = realloc(b->bytes, capacity);
    if (!b->bytes) abort();
    b->capacity = capacity;
  }
  /* An empty piece may come with a NULL pointer, which memcpy does not allow even for zero bytes. */
  if (n) memcpy(b->bytes + b->length, bytes, n);
  b->length += n;
}

static buffer read_stream(FILE *stream) {
  buffer b = {NULL, 0, 0};
  char chunk[65536];
  size_t n;
  /* Allocates before reading, so an empty stream still gives a non-NULL pointer that can be handed
     to memcmp. */
  append(&b, "", 0);
  while ((n = fread(chunk, 1, sizeof chunk, stream)) > 0) append(&b, chunk, n);
  return b;
}

static buffer read_file(const char *path) {
  FILE *file = fopen(path, "rb");
  buffer b;
  if (!file) {
    /* An unreadable file ends the whole run with status 2, apart from the 1 that stands for failed
       checks. */
    perror(path);
    exit(2);
  }
  b = read_stream(file);
  fclose(file);
  return b;
}

/* The write callback that gathers the pieces; with stop_after > 0 it answers "stop" at that piece. */
typedef struct {
  buffer gathered;
  int calls;
  /* Zero means never stop. */
  int stop_after;
} gatherer;

/* The piece is counted and stored before the answer is given, so the piece that stops the decoding
   is gathered too. With stop_after 1 the first call already returns nonzero. */
static int gather(void *context, const char *bytes, size_t n) {
  gatherer *g = context;
  ++g->calls;
  append(&g->gathered, bytes, n);
  return g->stop_after > 0 && g->calls >= g->stop_after;
}

/* A mode: the options as the library names them and as plumeread-cli takes them. */
typedef struct {
  const char *name;
  /* Name and value pairs, ended by a NULL name or by the third pair. */
  const char *options[3][2];
  /* Goes unquoted into a shell command, so it may hold several arguments separated by spaces. */
  const char *cli_arguments;
} mode;

/* Both forms in a row must ask for the same thing, or the comparison fails for a reason that has
   nothing to do with the library. */
static const mode modes[] = {
    {"plain", {{NULL, NULL}}, ""},
    {"hide-off", {{"hide-file-code", "off"}, {NULL, NULL}}, "--hide-file-code=off"},
    {"paste", {{"paste", "on"}, {NULL, NULL}}, "--paste"},
    {"paste-at-off", {{"paste", "on"}, {"at-correction", "off"}, {NULL, NULL}}, "--paste --at-correction=off"},
    {"charset-euc-jp", {{"charset", "euc-jp"}, {NULL, NULL}}, "--charset=euc-jp"},
    {"charset-utf-8", {{"charset", "utf-8"}, {NULL, NULL}}, "--charset=utf-8"},
};
static const char *const encodings[] = {"sjis", "utf8"};

/* Builds a fresh options value that the caller must free with plumeread_options_free. A refused
   option counts as a failure, but the value is still returned. */
static plumeread_options *options_of(const mode *m, const char *encoding) {
  plumeread_options *options = plumeread_options_new();
  int i;
  if (!options) abort();
  for (i = 0; i < 3 && m->options[i][0]; ++i) CHECK(plumeread_options_set(options, m->options[i][0], m->options[i][1]) == PLUMEREAD_OK);
  CHECK(plumeread_options_set(options, "encoding", encoding) == PLUMEREAD_OK);
  return options;
}

/* The fixture decoded by plumeread-cli (standard output, the encoding named) and by the library,
 * whole and piece by piece: the same exit, the same bytes. */
static void compare_with_cli(const char *cli, const char *path, const mode *m, const char *encoding) {
  char command[16384];
  FILE *pipe;
  buffer expected, source;
  int status, code, decoded_to;
  char *result = NULL;
  size_t length = 0;
  gatherer g = {{NULL, 0, 0}, 0, 0};
  plumeread_options *options = options_of(m, encoding);

  /* The quotes keep paths with spaces in one piece. For paste-at-off and sjis the middle reads
     --encoding=sjis --paste --at-correction=off. Messages on standard error are dropped, so only
     decoded bytes are compared. */
  snprintf(command, sizeof command, "'%s' --encoding=%s %s '%s' 2>/dev/null", cli, encoding, m->cli_arguments, path);
  pipe = popen(command, "r");
  if (!pipe) abort();
  /* The pipe is read to its end before pclose waits for the exit; a child facing a full pipe that
     nobody reads could not finish. */
  expected = read_stream(pipe);
  status = pclose(pipe);
  source = read_file(path);

  code = plumeread_decode(options, source.bytes, source.length, &result, &length);
  decoded_to = plumeread_decode_to(options, source.bytes, source.length, gather, &g);
  /* Exit status 1 is matched with PLUMEREAD_NOT_A_MAIL, where both calls must leave no output at
     all. Otherwise the return code and the lengths are tested before memcmp, so a result from a
     failed call is never read. */
  if (WEXITSTATUS(status) == 1) {
    CHECK(code == PLUMEREAD_NOT_A_MAIL && result == NULL && length == 0);
    CHECK(decoded_to == PLUMEREAD_NOT_A_MAIL && g.gathered.length == 0);
  } else if (code != PLUMEREAD_OK || length != expected.length || memcmp(result, expected.bytes, length) != 0 ||
             decoded_to != PLUMEREAD_OK || g.gathered.length != length ||
             (length && memcmp(g.gathered.bytes, result, length) != 0)) {
    fprintf(stderr, "FAIL %s [%s %s]: cli exit %d, %zu bytes; library %d, %zu bytes; piece by piece %d, %zu bytes\n",
            path, m->name, encoding, WEXITSTATUS(status), expected.length, code, length, decoded_to, g.gathered.length);
    ++failures;
  } else {
    /* The result carries a NUL just past its length, which the strstr and strchr checks further
       down rely on. */
    CHECK(result[length] == '\0');
  }
  /* Memory from the library goes back through plumeread_free, while the buffers grown here with
     realloc go to free. The two must not be swapped. */
  plumeread_free(result);
  free(g.gathered.bytes);
  free(expected.bytes);
  free(source.bytes);
  plumeread_options_free(options);
}

/* Passed with sizeof mail - 1 so that the literal's closing NUL is not part of the input. */
static const char mail[] =
    "From: sender@example.jp\r\nSubject: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=\r\n"
    "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n\x1b$BF|K\\8l\x1b(B\r\n";

static void check_error_paths(void) {
  plumeread_options *options = plumeread_options_new();
  /* Deliberately wrong starting values: if a call left its outputs alone, the later checks would
     see it. The pointer 1 must not be read or freed. */
  char *result = (char *)1;
  size_t length = 99;
  char *plain = NULL;
  size_t plain_length = 0;
  gatherer g = {{NULL, 0, 0}, 0, 0};

  CHECK(options != NULL);
  /* Options: NULL pointers, unknown names and values; a refused value leaves the options as they were. */
  CHECK(plumeread_options_set(NULL, "paste", "on") == PLUMEREAD_BAD_ARGUMENT);
  CHECK(plumeread_options_set(options, NULL, "on") == PLUMEREAD_BAD_ARGUMENT);
  CHECK(plumeread_options_set(options, "paste", NULL) == PLUMEREAD_BAD_ARGUMENT);
  CHECK(plumeread_options_set(options, "colour", "on") == PLUMEREAD_BAD_OPTION);
  CHECK(plumeread_options_set(options, "", "") == PLUMEREAD_BAD_OPTION);
  CHECK(plumeread_options_set(options, "paste", "yes") == PLUMEREAD_BAD_OPTION);
  /* Values are matched by exact case: UTF8 is refused here, while utf8 is accepted below. */
  CHECK(plumeread_options_set(options, "encoding", "UTF8") == PLUMEREAD_BAD_OPTION);
  CHECK(plumeread_options_set(options, "charset", "latin-1") == PLUMEREAD_BAD_OPTION);
  CHECK(plumeread_options_set(options, "Hide-File-Code", "off") == PLUMEREAD_BAD_OPTION);

  /* The default options, NULL options and options after refused values all give the same result. */
  CHECK(plumeread_decode(NULL, mail, sizeof mail - 1, &plain, &plain_length) == PLUMEREAD_OK);
  CHECK(plumeread_decode(options, mail, sizeof mail - 1, &result, &length) == PLUMEREAD_OK);
  CHECK(length == plain_length && memcmp(result, plain, length) == 0);
  /* Shift_JIS with CR LF: the kanji of the subject are 93 FA 96 7B 8C EA. */
  CHECK(strstr(plain, "Subject: \x93\xfa\x96{\x8c\xea\r\n") != NULL);
  plumeread_free(result);
  /* The same options value is changed between two decodes, and the next decode must follow it. The
     utf8 text ends its lines with LF alone, where the default result has CR LF. */
  CHECK(plumeread_options_set(options, "encoding", "utf8") == PLUMEREAD_OK);
  CHECK(plumeread_decode(options, mail, sizeof mail - 1, &result, &length) == PLUMEREAD_OK);
  CHECK(strstr(result, "Subject: \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n") != NULL);
  CHECK(strchr(result, '\r') == NULL);
  plumeread_free(result);

  /* Decode: NULL where a pointer is needed; the outputs are cleared whatever the code. */
  result = (char *)1;
  /* A NULL source is an error only with a nonzero length. With length 0 it is an empty input,
     which is merely not a mail. */
  CHECK(plumeread_decode(options, NULL, 5, &result, &length) == PLUMEREAD_BAD_ARGUMENT);
  CHECK(result == NULL && length == 0);
  CHECK(plumeread_decode(options, mail, sizeof mail - 1, NULL, &length) == PLUMEREAD_BAD_ARGUMENT);
  CHECK(plumeread_decode(options, mail, sizeof mail - 1, &result, NULL) == PLUMEREAD_BAD_ARGUMENT);
  CHECK(plumeread_decode(options, NULL, 0, &result, &length) == PLUMEREAD_NOT_A_MAIL);
  CHECK(result == NULL && length == 0);
  CHECK(plumeread_decode(options, "hello", 5, &result, &length) == PLUMEREAD_NOT_A_MAIL);
  CHECK(result == NULL && length == 0);
  /* Bytes after a NUL and hostile bytes are input like any other. */
  CHECK(plumeread_decode(options, "A: b\r\n\0\xff\xfe", 9, &result, &length) == PLUMEREAD_OK);
  plumeread_free(result);

  /* Piece by piece: NULL callback or source, not a mail, and a stop asked at the first piece. */
  CHECK(plumeread_decode_to(options, mail, sizeof mail - 1, NULL, NULL) == PLUMEREAD_BAD_ARGUMENT);
  CHECK(plumeread_decode_to(options, NULL, 3, gather, &g) == PLUMEREAD_BAD_ARGUMENT);
  CHECK(plumeread_decode_to(NULL, "hello", 5, gather, &g) == PLUMEREAD_NOT_A_MAIL);
  /* One gatherer served all the refused calls above, so this shows that none of them reached the
     callback. */
  CHECK(g.calls == 0);
  g.stop_after = 1;
  CHECK(plumeread_decode_to(NULL, mail, sizeof mail - 1, gather, &g) == PLUMEREAD_STOPPED);
  /* Exactly one call: after the answer to stop, the callback is not asked again. */
  CHECK(g.calls == 1);
  free(g.gathered.bytes);

  /* Frees of NULL, the version, and a sentence for every code. */
  plumeread_free(NULL);
  plumeread_options_free(NULL);
  plumeread_free(plain);
  plumeread_options_free(options);
  {
    int code, other;
    /* The loop relies on the codes being consecutive, with PLUMEREAD_BAD_ARGUMENT the last. A code
       added after it would go untested until the bound is moved. */
    for (code = PLUMEREAD_OK; code <= PLUMEREAD_BAD_ARGUMENT; ++code) {
      CHECK(plumeread_error_text(code) != NULL && strlen(plumeread_error_text(code)) > 10);
      for (other = PLUMEREAD_OK; other < code; ++other) CHECK(strcmp(plumeread_error_text(code), plumeread_error_text(other)) != 0);
    }
    CHECK(plumeread_error_text(-1) != NULL && plumeread_error_text(1000) != NULL);
    CHECK(strcmp(plumeread_error_text(-1), plumeread_error_text(PLUMEREAD_OK)) != 0);
  }
}

/* Threads decoding with one shared options value get the result one thread gets. */
typedef struct {
  /* The three pointers are shared and only read. Each thread writes only the same flag of its own
     job, and that is read after the join, so no lock is needed. */
  const plumeread_options *options;
  const buffer *source;
  const buffer *expected;
  int same;
} decode_job;

static void *decode_in_thread(void *argument) {
  decode_job *job = argument;
  int round;
  job->same = 1;
  for (round = 0; round < 20; ++round) {
    char *result = NULL;
    size_t length = 0;
    if (plumeread_decode(job->options, job->source->bytes, job->source->length, &result, &length) != PLUMEREAD_OK ||
        length != job->expected->length || memcmp(result, job->expected->bytes, length) != 0) {
      /* A mismatch is remembered and the remaining rounds still run; a later good round does not
         clear it. */
      job->same = 0;
    }
    plumeread_free(result);
  }
  return NULL;
}

static void check_shared_options(const char *data) {
  char path[4096];
  /* The library fills expected, so it is released with plumeread_free, unlike source. */
  buffer source, expected = {NULL, 0, 0};
  pthread_t threads[4];
  decode_job jobs[4];
  int i;
  plumeread_options *options = plumeread_options_new();
  CHECK(plumeread_options_set(options, "hide-file-code", "off") == PLUMEREAD_OK);
  snprintf(path, sizeof path, "%s/multipart-attachment.eml", data);
  source = read_file(path);
  CHECK(plumeread_decode(options, source.bytes, source.length, &expected.bytes, &expected.length) == PLUMEREAD_OK);
  for (i = 0; i < 4; ++i) {
    /* Options are set before the first thread starts and not changed until all have been joined.
       The jobs live on this stack, so the function must not return earlier. */
    jobs[i].options = options;
    jobs[i].source = &source;
    jobs[i].expected = &expected;
    CHECK(pthread_create(&threads[i], NULL, decode_in_thread, &jobs[i]) == 0);
  }
  for (i = 0; i < 4; ++i) {
    pthread_join(threads[i], NULL);
    CHECK(jobs[i].same);
  }
  plumeread_free(expected.bytes);
  free(source.bytes);
  plumeread_options_free(options);
}

static int is_fixture(const char *name) {
  size_t n = strlen(name);
  /* Asking for more than four characters keeps name + n - 4 inside the string and leaves out a
     file called just .eml. */
  return (n > 4 && strcmp(name + n - 4, ".eml") == 0) || (n > 4 && strcmp(name + n - 4, ".txt") == 0);
}

/* Exit status 0 means all checks passed, 1 that some failed, and 2 that the tests could not be
   run. */
int main(int argc, char **argv) {
  DIR *folder;
  struct dirent *entry;
  int fixtures = 0;
  size_t m, e;
  if (argc != 4) {
    fprintf(stderr, "usage: capi_test PLUMEREAD_CLI DATA_FOLDER VERSION\n");
    return 2;
  }
  CHECK(strcmp(plumeread_version(), argv[3]) == 0);
  check_error_paths();
  check_shared_options(argv[2]);

  folder = opendir(argv[2]);
  if (!folder) {
    perror(argv[2]);
    return 2;
  }
  while ((entry = readdir(folder)) != NULL) {
    char path[4096];
    if (!is_fixture(entry->d_name)) continue;
    snprintf(path, sizeof path, "%s/%s", argv[2], entry->d_name);
    ++fixtures;
    for (m = 0; m < sizeof modes / sizeof modes[0]; ++m) {
      for (e = 0; e < sizeof encodings / sizeof encodings[0]; ++e) compare_with_cli(argv[1], path, &modes[m], encodings[e]);
    }
  }
  closedir(folder);
  /* Without this, a wrong or nearly empty folder would pass, since nothing would be compared. */
  CHECK(fixtures >= 20);
  printf("%d fixtures in %zu modes compared with plumeread-cli; %d failures\n", fixtures,
         sizeof modes / sizeof modes[0] * 2, failures);
  return failures == 0 ? 0 : 1;
}
