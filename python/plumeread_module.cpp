// plumeread._plumeread: the C++ side of the Python package. It decodes with the command-line tool's
// decode, reads archives with its walk and mbox split, and for the cluster run keeps the counts,
// progress line and summary line and writes the results (run_report.h), so every door gives the same
// bytes and words.
// Python objects are made only while the GIL is held; decoding, reading and writing run without it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/archive_mails.h"
#include "cli/decode_option_names.h"
#include "cli/mail_decode.h"
#include "plumeread_version.h"
#include "python/run_report.h"

namespace py = pybind11;
namespace fs = std::filesystem;

namespace {

// Keeps the result of a decode in memory.
class StringSink final : public decoder::ResultSink {
 public:
  // Appends, so the text comes out whole however many pieces the decode hands over.
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// A path as Python shows it: the file system's bytes decoded as os.fsdecode does.
py::str PathText(const fs::path& path) {
  // The call gives a new reference, or null with Python's error already set. The null becomes the
  // C++ exception that carries that error, and reinterpret_steal takes the reference over without
  // counting it a second time.
  PyObject* text = PyUnicode_DecodeFSDefaultAndSize(path.native().data(), static_cast<Py_ssize_t>(path.native().size()));
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// Accepts nothing but Python's own True and False: 1, 0 or None raises a TypeError that names the
// keyword. bool cannot be subclassed and has just these two objects, so after the check a
// comparison with Py_True settles the value.
bool Switch(const py::handle& value, const char* name) {
  if (!PyBool_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be True or False, not " + std::string(py::str(value.get_type().attr("__name__"))));
  }
  return value.ptr() == Py_True;
}

// `option` is the name cli::SetDecodeOption knows, `keyword` the one shown to the Python caller in
// messages. The type is checked before the cast because pybind11's cast to std::string takes bytes
// as well as str.
void SetNamed(cli::DecodeSettings& settings, const char* option, const char* keyword, const py::handle& value) {
  if (!PyUnicode_Check(value.ptr())) {
    throw py::type_error(std::string(keyword) + " must be a str, not " + std::string(py::str(value.get_type().attr("__name__"))));
  }
  const std::string text = value.cast<std::string>();
  // Every answer but Set becomes a ValueError, which lists the values from the same source that
  // option_values splits.
  if (cli::SetDecodeOption(settings, option, text) != cli::OptionAnswer::Set) {
    throw py::value_error(std::string(keyword) + " must be one of " + cli::DecodeOptionValues(option) + ", not '" + text + "'");
  }
}

// The source's bytes, borrowed for the length of the call (bytes, bytearray, memoryview, ...).
class SourceBuffer {
 public:
  // A str is turned away first, with a message that says what to do. If the buffer cannot be had,
  // the constructor throws and the destructor does not run, so a buffer that was never filled is
  // not released.
  explicit SourceBuffer(const py::handle& source) {
    if (PyUnicode_Check(source.ptr())) throw py::type_error("source must be bytes, not str (read the mail as bytes)");
    if (PyObject_GetBuffer(source.ptr(), &buffer_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
  }
  // A copy would release the same Py_buffer a second time.
  SourceBuffer(const SourceBuffer&) = delete;
  SourceBuffer& operator=(const SourceBuffer&) = delete;
  // Needs the GIL, so an object of this class must not end inside a block that has released it.
  ~SourceBuffer() { PyBuffer_Release(&buffer_); }
  // The view is good only while this object lives, since the destructor gives the buffer back.
  std::string_view View() const { return {static_cast<const char*>(buffer_.buf), static_cast<std::size_t>(buffer_.len)}; }

 private:
  Py_buffer buffer_{};
};

// The decode of plumeread.decode: bytes (Shift_JIS, or with asBytes the Unicode result's UTF-8 as it
// is written to a file) or str (Unicode), None when it is not a mail.
py::object DecodeAs(const py::handle& source, const py::handle& paste, const py::handle& hideFileCode,
                    const py::handle& atCorrection, const py::handle& encoding, const py::handle& charset,
                    bool asBytes) {
  // The keywords are checked one after another before the source is touched, so the first wrong
  // one is what the caller hears of.
  cli::DecodeSettings settings;
  settings.pasted = Switch(paste, "paste");
  settings.options.hideFileCode = Switch(hideFileCode, "hide_file_code");
  settings.options.atCorrection = Switch(atCorrection, "at_correction");
  SetNamed(settings, "encoding", "encoding", encoding);
  SetNamed(settings, "charset", "charset", charset);
  // Stands outside the block below, so the buffer is taken and given back with the GIL held. While
  // it is held, a bytearray refuses to change its size, so the view keeps pointing at live memory
  // as other Python threads run.
  const SourceBuffer bytes(source);
  StringSink sink;
  decoder::DecodeStatus status;
  {
    // The GIL comes back at the closing brace, also when the decode throws, and so before the
    // first Python object of the result is made.
    py::gil_scoped_release released;
    status = cli::DecodeMail(bytes.View(), settings, sink);
  }
  if (status != decoder::DecodeStatus::Decoded) return py::none();
  // With asBytes the sink's bytes go out as they are for either encoding; only a Unicode result
  // for plumeread.decode goes on to become a str.
  if (asBytes || settings.options.resultCode == decoder::ResultCode::ShiftJis) return py::bytes(sink.text);
  // The Unicode result is UTF-8; a byte that is not would come back as a lone surrogate, never lost.
  PyObject* text = PyUnicode_DecodeUTF8(sink.text.data(), static_cast<Py_ssize_t>(sink.text.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// The walk of an archive, pulled by Python's iteration.
class ArchiveWalk {
 public:
  // An absent `exclude` or `skipDoneBelow` is passed on as an empty optional, so None stays
  // different from an empty string. The excluded folder's identity is taken here, once, when the
  // walk is made.
  ArchiveWalk(const std::vector<std::string>& inputs, const std::optional<std::string>& exclude, bool readMails,
              const std::optional<std::string>& skipDoneBelow)
      : stream_(std::make_unique<cli::ArchiveMailStream>(
            inputs, exclude ? cli::IdentityOfFolder(*exclude) : std::optional<cli::FolderIdentity>(),
            cli::ArchiveStreamSettings{readMails, skipDoneBelow ? std::optional<fs::path>(*skipDoneBelow) : std::nullopt})) {}

  // `mail` is declared outside the block so that it outlives it: the search runs without the GIL,
  // and the exception that pybind11 turns into StopIteration is thrown with it held.
  cli::ArchiveMail Next() {
    std::optional<cli::ArchiveMail> mail;
    {
      py::gil_scoped_release released;
      mail = stream_->Next();
    }
    if (!mail) throw py::stop_iteration();
    return std::move(*mail);
  }

 private:
  std::unique_ptr<cli::ArchiveMailStream> stream_;
};

// The file is read without the GIL into C++ strings. A failure's text becomes an OSError, set and
// thrown only once the GIL is held again.
py::bytes ReadMail(const cli::ArchiveMail& mail) {
  std::string bytes;
  std::string error;
  bool read;
  {
    py::gil_scoped_release released;
    read = mail.Read(bytes, error);
  }
  if (!read) {
    PyErr_SetString(PyExc_OSError, error.c_str());
    throw py::error_already_set();
  }
  return py::bytes(bytes);
}

}  // namespace

// The name given here becomes part of the init function Python looks for, so it must match the
// name of the built extension.
PYBIND11_MODULE(_plumeread, module) {
  module.doc() = "The compiled part of the plumeread package; use the functions of plumeread itself.";
  module.def("version", [] { return std::string(PLUMEREAD_VERSION); }, "The version of Plumeread's programs.");
  // The arguments come as plain handles so that pybind11 converts nothing: paste=1 reaches Switch
  // as an int and is refused, where a bool parameter would take it as True.
  module.def("decode", [](py::handle source, py::handle paste, py::handle hide, py::handle at, py::handle encoding,
                          py::handle charset) { return DecodeAs(source, paste, hide, at, encoding, charset, false); },
             py::arg("source"), py::arg("paste"), py::arg("hide_file_code"), py::arg("at_correction"),
             py::arg("encoding"), py::arg("charset"),
             "Decodes a mail source: bytes (encoding 'sjis') or str (encoding 'utf8'); None when it is not a mail.");
  module.def("decode_to_bytes", [](py::handle source, py::handle paste, py::handle hide, py::handle at,
                                   py::handle encoding, py::handle charset) {
               return DecodeAs(source, paste, hide, at, encoding, charset, true);
             }, py::arg("source"), py::arg("paste"), py::arg("hide_file_code"), py::arg("at_correction"),
             py::arg("encoding"), py::arg("charset"),
             "The same decode, the result as the bytes of its file whatever the encoding; None when it is not a mail.");

  // No constructor is bound, so Python gets these objects from ArchiveWalk. `result` is a path to
  // show as str, `result_bytes` the same path byte for byte.
  py::class_<cli::ArchiveMail>(module, "ArchiveMail", "One mail of an archive, or an input that cannot be read.")
      .def_property_readonly("readable", [](const cli::ArchiveMail& m) { return m.kind == cli::ArchiveMail::Kind::Mail; })
      .def_property_readonly("name", [](const cli::ArchiveMail& m) { return m.name; })
      .def_property_readonly("result", [](const cli::ArchiveMail& m) { return PathText(m.result); })
      .def_property_readonly("result_bytes", [](const cli::ArchiveMail& m) { return py::bytes(m.result.native()); })
      .def_property_readonly("source", [](const cli::ArchiveMail& m) { return PathText(m.source); })
      .def_property_readonly("error", [](const cli::ArchiveMail& m) { return m.error; })
      .def_property_readonly("size", [](const cli::ArchiveMail& m) { return m.size; }, "The mail's size in bytes.")
      .def_property_readonly("done", [](const cli::ArchiveMail& m) { return m.done; },
                             "Its result was found newer than its source (skip_done_below).")
      .def("read", &ReadMail, "The mail's bytes; OSError when the file cannot be read.");

  // __iter__ gives back the same Python object, so the walk can be gone through once: a second
  // loop goes on where the first one stopped.
  py::class_<ArchiveWalk>(module, "ArchiveWalk", "The mails of files, folders, Maildirs and mboxes, as plumeread-cli finds them.")
      .def(py::init<const std::vector<std::string>&, const std::optional<std::string>&, bool,
                    const std::optional<std::string>&>(),
           py::arg("inputs"), py::arg("exclude") = py::none(), py::arg("read_mails") = false,
           py::arg("skip_done_below") = py::none())
      .def("__iter__", [](ArchiveWalk& walk) -> ArchiveWalk& { return walk; })
      .def("__next__", &ArchiveWalk::Next);

  module.def("option_values", [](const std::string& name) {
               std::vector<std::string> values;
               const std::string joined = cli::DecodeOptionValues(name);
               for (std::size_t start = 0; start < joined.size();) {
                 // The last value has no '|' after it, and find then gives npos; the min cuts that
                 // to the text's end. Without it, end + 1 would wrap to 0 and the loop would start
                 // over for good. For "a|bc", start goes 0, 2, 5 and the values are "a" and "bc".
                 const std::size_t end = std::min(joined.find('|', start), joined.size());
                 values.push_back(joined.substr(start, end - start));
                 start = end + 1;
               }
               return values;
             }, py::arg("name"), "The values the decode option `name` takes, as plumeread-cli takes them.");
  module.def("shared_result_place", [](const std::vector<std::string>& inputs, const std::string& resultsFolder) {
               return cli::SharedResultPlace(inputs, resultsFolder);
             }, py::arg("inputs"), py::arg("results_folder"),
             "A message when two inputs would share their place below the results folder, else None.");

  // The call guards let go of the GIL after the arguments are converted and take it back before
  // the result is. `finish` needs this most, since it waits for the writer thread, and other
  // Python threads can run meanwhile.
  py::class_<python::RunReport>(module, "RunReport",
                                "The counts, progress line, summary line and result writer of a run.")
      .def(py::init<const std::vector<std::string>&, const std::string&, bool, std::string>(), py::arg("inputs"),
           py::arg("results_folder"), py::arg("show_progress"), py::arg("message_prefix"))
      .def("not_mail", &python::RunReport::NotMail, py::arg("name"), py::arg("size"),
           py::call_guard<py::gil_scoped_release>())
      .def("skipped", &python::RunReport::Skipped, py::arg("size"))
      .def("error", &python::RunReport::Error, py::arg("message"), py::call_guard<py::gil_scoped_release>())
      .def("write", [](python::RunReport& report, const std::string& place, const py::bytes& data, std::uint64_t size) {
             // The bytes are copied while the GIL is held, as reading a Python object needs it. It
             // is released right after, because Write can wait while many results are queued.
             std::string bytes = data;
             py::gil_scoped_release released;
             report.Write(place, std::move(bytes), size);
           }, py::arg("place"), py::arg("data"), py::arg("size"),
           "Hands a result to the writer thread: written atomically below the results folder, then counted.")
      .def("finish", &python::RunReport::Finish, py::call_guard<py::gil_scoped_release>(),
           "Writes what waits, erases the progress line; (summary line, exit code).");
}
