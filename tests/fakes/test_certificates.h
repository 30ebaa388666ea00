#pragma once
// Certificates for loopback TLS, made with the openssl program in a temporary folder the first
// time a test asks for them, once a process, and removed at exit.
//
// - the test authority and a leaf it signed for IP:127.0.0.1, IP:::1 and DNS:localhost;
// - a leaf of the same authority for another name only (DNS:other.invalid), which a client
//   must refuse at 127.0.0.1;
// - a second authority, which no client trusts, and a leaf it signed with the loopback names.
#include <filesystem>
#include <string>

namespace marquo::fakes {

struct KeyPair {
  std::filesystem::path certificate;  // PEM
  std::filesystem::path key;          // PEM, EC P-256
};

class TestCertificates {
 public:
  // The process's set; aborts the test program with a message when openssl fails, since no
  // TLS test can run then.
  static const TestCertificates& shared();

  std::filesystem::path authority;       // the test CA certificate, PEM
  std::filesystem::path otherAuthority;  // the second CA certificate, PEM
  KeyPair loopback;                      // signed by `authority` for the loopback names
  KeyPair otherName;                     // signed by `authority` for DNS:other.invalid
  KeyPair otherAuthorityLoopback;        // signed by `otherAuthority` for the loopback names

  // The PEM text of `authority`, as `net::Request::trustedCaPem` takes it.
  std::string authorityPem() const;
  std::string otherAuthorityPem() const;
};

// The whole text of a file; empty when it cannot be read.
std::string fileText(const std::filesystem::path& file);

}  // namespace marquo::fakes
