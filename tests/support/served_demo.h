#pragma once
// The demo catalogue packed and served, in folders of the test's own: the committed
// documents with their pictures and meshes drawn (MakeDemoSource), packed as vistel-pack
// packs them (without flushing to the disk), and served over TLS on 127.0.0.1 by a
// development server.
//
//     ASSERT_NO_FATAL_FAILURE(PackDemo(src.path(), out.path()));
//     ASSERT_NO_FATAL_FAILURE(ServeDemo(out.path(), server));
//     HttpClient::SetCaFile(server->CaFile());

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devserver/dev_server.h"
#include "pack/packer.h"
#include "tools/demo_fixture.h"
#include "tools/pack_outcome.h"

namespace vistel::test {

// The demo catalogue drawn into `src` and packed into `out` (out/2/...); what the pack
// reported goes to `result` when given.
inline void PackDemo(const std::string& src, const std::string& out, pack::PackResult* result = nullptr) {
    ASSERT_NO_FATAL_FAILURE(MakeDemoSource(src));
    pack::PackOptions options;
    options.src = src;
    options.out = out;
    options.sync = false;
    pack::PackResult packed = pack::Packer::Pack(options);
    ASSERT_TRUE(Packed(packed));
    if (result) *result = std::move(packed);
}

// A development server on the packed tree `out`, in place of `server` (the one there is
// stopped first).
inline void ServeDemo(const std::string& out, std::unique_ptr<devserver::DevServer>& server) {
    server.reset();
    devserver::Options served;
    served.root = out;
    auto started = devserver::DevServer::Start(served);
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
}

}  // namespace vistel::test
