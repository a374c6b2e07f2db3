/* Comparison decoder on GMime 3: parses one mail file and writes, in code page 932, its decoded
 * header fields, then every text part (transfer encoding undone, charset converted) and the file
 * name of every other part. Used by bench/compare.sh as the "library" peer.
 *
 * Build: cc -O2 gmime_peer.c $(pkg-config --cflags --libs gmime-3.0) -o gmime_peer
 * Usage: gmime_peer MAIL > OUTPUT
 */
#include <fcntl.h>
#include <gmime/gmime.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static GMimeStream *out_stream; /* buffered stdout */

static void write_cp932(const char *utf8)
{
	gsize written = 0;
	char *cp932;

	if (!utf8)
		return;
	cp932 = g_convert_with_fallback(utf8, -1, "CP932", "UTF-8", "?", NULL, &written, NULL);
	if (cp932) {
		g_mime_stream_write(out_stream, cp932, written);
		g_free(cp932);
	}
}

static void write_headers(GMimeObject *object)
{
	GMimeHeaderList *list = g_mime_object_get_header_list(object);
	int i, n = g_mime_header_list_get_count(list);

	for (i = 0; i < n; i++) {
		GMimeHeader *h = g_mime_header_list_get_header_at(list, i);
		write_cp932(g_mime_header_get_name(h));
		g_mime_stream_write_string(out_stream, ": ");
		write_cp932(g_mime_header_get_value(h)); /* unfolded, encoded words decoded, UTF-8 */
		g_mime_stream_write_string(out_stream, "\r\n");
	}
	g_mime_stream_write_string(out_stream, "\r\n");
}

static void write_text_part(GMimePart *part)
{
	GMimeDataWrapper *content = g_mime_part_get_content(part);
	const char *charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
	GMimeStream *filtered;
	GMimeFilter *filter = NULL;

	if (!content)
		return;
	filtered = g_mime_stream_filter_new(out_stream);
	if (charset && g_ascii_strcasecmp(charset, "us-ascii") != 0)
		filter = g_mime_filter_charset_new(charset, "CP932");
	if (filter) {
		g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), filter);
		g_object_unref(filter);
	}
	/* The data wrapper undoes the transfer encoding as it writes. */
	g_mime_data_wrapper_write_to_stream(content, filtered);
	g_mime_stream_flush(filtered);
	g_object_unref(filtered);
	g_mime_stream_write_string(out_stream, "\r\n\r\n");
}

static void visit(GMimeObject *parent, GMimeObject *object, gpointer data)
{
	GMimeContentType *type;
	(void)parent;
	(void)data;

	if (GMIME_IS_MESSAGE_PART(object)) {
		GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
		if (inner)
			write_headers(GMIME_OBJECT(inner));
		return;
	}
	if (!GMIME_IS_PART(object))
		return;
	type = g_mime_object_get_content_type(object);
	if (g_mime_content_type_is_type(type, "text", "*")) {
		write_text_part(GMIME_PART(object));
	} else {
		const char *name = g_mime_part_get_filename(GMIME_PART(object));
		if (name) {
			g_mime_stream_write_string(out_stream, "[file] ");
			write_cp932(name);
			g_mime_stream_write_string(out_stream, "\r\n\r\n");
		}
	}
}

int main(int argc, char **argv)
{
	GMimeStream *in, *out_fs;
	GMimeParser *parser;
	GMimeMessage *message;
	int fd;

	if (argc != 2) {
		fprintf(stderr, "usage: gmime_peer MAIL\n");
		return 2;
	}
	fd = open(argv[1], O_RDONLY);
	if (fd < 0) {
		perror(argv[1]);
		return 1;
	}
	g_mime_init();
	in = g_mime_stream_fs_new(fd);
	parser = g_mime_parser_new_with_stream(in);
	message = g_mime_parser_construct_message(parser, NULL);
	g_object_unref(parser);
	g_object_unref(in);
	if (!message) {
		fprintf(stderr, "gmime_peer: not a message\n");
		return 1;
	}

	out_fs = g_mime_stream_fs_new(dup(STDOUT_FILENO));
	out_stream = g_mime_stream_buffer_new(out_fs, GMIME_STREAM_BUFFER_BLOCK_WRITE);
	g_object_unref(out_fs);

	write_headers(GMIME_OBJECT(message));
	if (message->mime_part && GMIME_IS_PART(message->mime_part))
		visit(NULL, message->mime_part, NULL);
	else
		g_mime_message_foreach(message, visit, NULL);

	g_mime_stream_flush(out_stream);
	g_object_unref(out_stream);
	g_object_unref(message);
	g_mime_shutdown();
	return 0;
}
