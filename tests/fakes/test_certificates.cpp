/*
 * Builds a small certificate hierarchy by running the openssl program, once a process. The first
 * call of `shared` constructs a `Made`, which creates a temporary folder, then the authorities,
 * then the leaves they sign. Callers get paths into that folder, so the files have to last as long
 * as the process may use them; the static object deletes them at exit. A failing step ends the
 * program, so later steps can rely on the files of earlier ones.
 */
#include "tests/fakes/test_certificates.h"

#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace marquo::fakes {

namespace {

namespace fs = std::filesystem;

void run(const QStringList& arguments) {
  QProcess openssl;
  // Puts openssl's error output into what `readAll` returns for the message below.
  openssl.setProcessChannelMode(QProcess::MergedChannels);
  openssl.start(QStringLiteral("openssl"), arguments);
  const bool finished = openssl.waitForFinished(30000);
  // `waitForFinished` is also false when openssl could not be started, so a missing program ends
  // up here as well as a crash, a non-zero exit or 30 seconds without an end.
  if (!finished || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
    std::fprintf(stderr, "openssl %s failed: %s\n", qPrintable(arguments.join(QLatin1Char(' '))),
                 openssl.readAll().constData());
    std::abort();
  }
}

QString text(const fs::path& path) {
  return QString::fromStdString(path.string());
}

void writeFile(const fs::path& file, const std::string& content) {
  std::ofstream(file) << content;
}

// A self-signed authority.
void makeAuthority(const fs::path& folder, const std::string& name, const std::string& commonName) {
  // `-noenc` leaves the key without a passphrase, so nothing asks for one when it signs. CA:TRUE
  // and keyCertSign are what let clients accept it as an issuer.
  run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-noenc", "-days", "3",
       "-subj", QString::fromStdString("/CN=" + commonName), "-addext", "basicConstraints=critical,CA:TRUE",
       "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-keyout", text(folder / (name + ".key")), "-out",
       text(folder / (name + ".pem"))});
}

// A server leaf for `names` (a subjectAltName list) signed by the authority `signer`.
KeyPair makeLeaf(const fs::path& folder, const std::string& name, const std::string& signer,
                 const std::string& names) {
  // For the name "loopback" this leaves loopback.key, .csr, .ext and .pem in the folder.
  KeyPair pair{folder / (name + ".pem"), folder / (name + ".key")};
  const fs::path request = folder / (name + ".csr");
  const fs::path extensions = folder / (name + ".ext");
  writeFile(extensions, "subjectAltName=" + names +
                            "\nextendedKeyUsage=serverAuth\nbasicConstraints=critical,CA:FALSE\n"
                            "keyUsage=critical,digitalSignature\n");
  run({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-noenc", "-subj",
       QString::fromStdString("/CN=" + name), "-keyout", text(pair.key), "-out", text(request)});
  // The extensions are given at signing, because openssl does not copy them from a request by
  // default. `-CAcreateserial` makes the signer's serial number file if there is none yet.
  run({"x509", "-req", "-in", text(request), "-CA", text(folder / (signer + ".pem")), "-CAkey",
       text(folder / (signer + ".key")), "-CAcreateserial", "-days", "3", "-extfile", text(extensions),
       "-out", text(pair.certificate)});
  return pair;
}

fs::path makeFolder() {
  std::string pattern = (fs::temp_directory_path() / "marquo-certificates-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

struct Made {
  // Authorities come first: `makeLeaf` reads the signer's certificate and key from the folder.
  Made() : folder(makeFolder()) {
    const std::string loopbackNames = "IP:127.0.0.1,IP:::1,DNS:localhost";
    makeAuthority(folder, "authority", "Marquo Test Authority");
    makeAuthority(folder, "other-authority", "Marquo Other Authority");
    certificates.authority = folder / "authority.pem";
    certificates.otherAuthority = folder / "other-authority.pem";
    certificates.loopback = makeLeaf(folder, "loopback", "authority", loopbackNames);
    certificates.otherName = makeLeaf(folder, "other-name", "authority", "DNS:other.invalid");
    certificates.otherAuthorityLoopback =
        makeLeaf(folder, "other-authority-loopback", "other-authority", loopbackNames);
  }
  ~Made() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // Declared before `certificates`, whose paths all point into it.
  fs::path folder;
  TestCertificates certificates;
};

}  // namespace

const TestCertificates& TestCertificates::shared() {
  static const Made made;
  return made.certificates;
}

std::string TestCertificates::authorityPem() const {
  return fileText(authority);
}

std::string TestCertificates::otherAuthorityPem() const {
  return fileText(otherAuthority);
}

std::string fileText(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are, without line-end conversion.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace marquo::fakes
