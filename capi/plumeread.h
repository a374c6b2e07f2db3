/* libplumeread: decodes the raw source of an Internet mail message into readable text, Shift_JIS
 * (as the Plumeread window copies it) or Unicode (UTF-8).
 *
 * C99. Every function may be called from several threads at once; an options value may be shared by
 * threads that decode with it, as long as none of them changes it meanwhile. Functions return one of
 * the PLUMEREAD_* codes below; plumeread_error_text() gives a sentence for each. */
#ifndef PLUMEREAD_H
#define PLUMEREAD_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  PLUMEREAD_OK = 0,           /* done */
  PLUMEREAD_NOT_A_MAIL = 1,   /* the source does not look like a mail message: nothing was decoded */
  PLUMEREAD_BAD_OPTION = 2,   /* an option name or value that is not known */
  PLUMEREAD_STOPPED = 3,      /* the write callback asked to stop */
  PLUMEREAD_NO_MEMORY = 4,    /* memory ran out */
  PLUMEREAD_BAD_ARGUMENT = 5  /* a NULL pointer where one is needed */
};

/* The options of a decode. A new value holds plumeread-cli's defaults for a result written with -o:
 * paste off, hide-file-code on, at-correction on, encoding sjis, charset auto. */
typedef struct plumeread_options plumeread_options;

/* A new options value, or NULL when memory runs out. */
plumeread_options *plumeread_options_new(void);
/* Frees an options value; NULL is ignored. */
void plumeread_options_free(plumeread_options *options);

/* Sets one option; the value is taken as plumeread-cli takes it:
 *   "paste"          "on" | "off"   the source is text pasted into the window (header repair, trimming)
 *   "hide-file-code" "on" | "off"   leave the encoded content of attachments out
 *   "at-correction"  "on" | "off"   full-width at signs become "@" in pasted text
 *   "encoding"       "sjis" | "utf8"  the result: Shift_JIS with CR LF, or UTF-8 with LF
 *   "charset"        "auto" | "iso-2022-jp" | "shift_jis" | "euc-jp" | "utf-8"  read text in this code
 * Returns PLUMEREAD_OK, PLUMEREAD_BAD_OPTION (the options stay as they were) or PLUMEREAD_BAD_ARGUMENT. */
int plumeread_options_set(plumeread_options *options, const char *name, const char *value);

/* Decodes `length` bytes of a mail source. On PLUMEREAD_OK, *result (free it with plumeread_free)
 * holds *result_length bytes: the Shift_JIS result with CR LF, or the Unicode result (UTF-8, LF), as
 * the options say, with a terminating NUL after them that is not counted. Otherwise *result is NULL and
 * *result_length 0. `options` NULL means the defaults; `source` may be NULL when `length` is 0. */
int plumeread_decode(const plumeread_options *options, const char *source, size_t length,
                     char **result, size_t *result_length);

/* The same result, written piece by piece as it is made: write(context, bytes, n) for each piece, in
 * order. A non-zero return stops the decode (PLUMEREAD_STOPPED). Memory stays small whatever the
 * mail's size. Nothing is written for a source that is not a mail. */
int plumeread_decode_to(const plumeread_options *options, const char *source, size_t length,
                        int (*write)(void *context, const char *bytes, size_t n), void *context);

/* Frees a result of plumeread_decode; NULL is ignored. */
void plumeread_free(void *pointer);

/* The version of Plumeread's programs, such as "1.9". */
const char *plumeread_version(void);

/* A sentence saying what `code` means (one for any unknown code). Never NULL. */
const char *plumeread_error_text(int code);

#ifdef __cplusplus
}
#endif

#endif /* PLUMEREAD_H */
