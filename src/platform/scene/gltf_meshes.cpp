/*
 * Decodes a .glb held in memory into engine meshes, with tinygltf parsing the container and this
 * code checking and converting the geometry. Decode loads the model with file access switched off,
 * then passes each triangle primitive to AddPrimitive, which appends to one Mesh per glTF mesh.
 * AddPrimitive reads attributes and indices through Access, which checks the ranges once and
 * returns a View that then reads elements without further checks. Two flags per mesh, allNormals
 * and anyUv, carry from one primitive to the next what the optional streams contain so far.
 */
#include "platform/scene/gltf_meshes.h"

#include <cstring>
#include <limits>

#include <tiny_gltf.h>

namespace vistel {

namespace {

// Embedded images are never decoded (the engine reads textures from their own files).
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}
// These callbacks stand in for tinygltf's file system: nothing exists, paths are not expanded, and
// reads and writes fail.
bool NoFile(const std::string&, void*) { return false; }
std::string SamePath(const std::string& p, void*) { return p; }
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    // The text is appended to the loader's error string, which Decode returns if loading fails;
    // hence the newline, which Decode trims from the end.
    if (err) *err += "external file '" + path + "' refused; only embedded buffers are read\n";
    return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

size_t ComponentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        // Zero marks a type that is not handled, and Access turns it into an error.
        default: return 0;
    }
}

size_t ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        // Matrix types end up here and are refused by Access.
        default: return 0;
    }
}

// A checked view of one accessor's elements.
struct View {
    // Points into the model's own buffer, so a View must not outlive the model or a change to its
    // buffers.
    const unsigned char* base = nullptr;
    size_t count = 0, stride = 0, comps = 0, compSize = 0;
    int compType = 0;
    bool normalized = false;

    // Does no bounds checks: i must be below count and c below comps. Integers marked normalized
    // are scaled to 0..1 or -1..1, and other values are returned as stored.
    double Get(size_t i, size_t c) const {
        const unsigned char* p = base + i * stride + c * compSize;
        switch (compType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied rather than cast, since the file's offsets and stride need not leave the
                // value aligned.
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0 : p[0];
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                double v = double(int8_t(p[0]));
                // The signed range is lopsided: -128 / 127 is about -1.008, so the result is
                // clamped to -1.
                return normalized ? std::max(v / 127.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? v / 65535.0 : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? std::max(v / 32767.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default: return 0;
        }
    }
};

// Follows accessor, buffer view and buffer, checking each index before it is used. `what` names
// the attribute at the front of error messages.
Result<View> Access(const tinygltf::Model& m, int index, const char* what) {
    std::string w = what;
    if (index < 0 || size_t(index) >= m.accessors.size()) return Fail(w + ": no such accessor");
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    if (a.sparse.isSparse) return Fail(w + ": sparse accessors are not supported");
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) return Fail(w + ": no buffer view");
    const tinygltf::BufferView& bv = m.bufferViews[size_t(a.bufferView)];
    if (bv.buffer < 0 || size_t(bv.buffer) >= m.buffers.size()) return Fail(w + ": no buffer");
    const tinygltf::Buffer& b = m.buffers[size_t(bv.buffer)];
    View v;
    v.compType = a.componentType;
    v.compSize = ComponentSize(a.componentType);
    v.comps = ComponentCount(a.type);
    v.normalized = a.normalized;
    v.count = a.count;
    if (!v.compSize || !v.comps) return Fail(w + ": unsupported element type");
    size_t elem = v.compSize * v.comps;
    // A stride of zero means tightly packed: a float VEC3 then steps by 12 bytes.
    v.stride = bv.byteStride ? bv.byteStride : elem;
    if (v.stride < elem) return Fail(w + ": stride shorter than an element");
    // The length is compared with what remains after the offset, because adding the two could wrap
    // around. The subtraction is valid only once the first test has passed.
    if (bv.byteOffset > b.data.size() || bv.byteLength > b.data.size() - bv.byteOffset)
        return Fail(w + ": buffer view outside its buffer");
    if (a.byteOffset > bv.byteLength) return Fail(w + ": accessor outside its buffer view");
    size_t avail = bv.byteLength - a.byteOffset;
    // An empty accessor skips this, as count - 1 would wrap.
    if (v.count > 0) {
        // The last element needs only its own bytes, not a full stride: three 12-byte elements at
        // stride 16 take 2 * 16 + 12 = 44 bytes. The division comes first so that this product
        // cannot overflow; stride is nonzero here because it is at least elem.
        if (v.count - 1 > (std::numeric_limits<size_t>::max() - elem) / v.stride ||
            (v.count - 1) * v.stride + elem > avail)
            return Fail(w + ": accessor runs past its buffer view");
    }
    v.base = b.data.data() + bv.byteOffset + a.byteOffset;
    return v;
}

// Appends one primitive to `out`. A failure can leave `out` half filled, so the caller has to
// discard it, as Decode does.
Result<void> AddPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, Mesh& out, bool& allNormals,
                          bool& anyUv) {
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) return Fail("a primitive without POSITION");
    auto pv = Access(m, pos->second, "POSITION");
    if (!pv) return Fail(pv.error());
    if (pv->comps != 3 || pv->compType != TINYGLTF_COMPONENT_TYPE_FLOAT) return Fail("POSITION: expected float VEC3");
    // Indices in the file count from the primitive's own first vertex; base shifts them to its
    // place in the joined list.
    size_t base = out.vertices.size();
    if (base + pv->count > std::numeric_limits<uint32_t>::max()) return Fail("too many vertices");
    for (size_t i = 0; i < pv->count; ++i)
        out.vertices.push_back({-float(pv->Get(i, 0)), float(pv->Get(i, 1)), float(pv->Get(i, 2))});

    auto nrm = p.attributes.find("NORMAL");
    // Once one primitive lacks normals, those of later ones are not even read: a partial list
    // could not line up with the vertices, and Decode recalculates them all.
    if (nrm != p.attributes.end() && allNormals) {
        auto nv = Access(m, nrm->second, "NORMAL");
        if (!nv) return Fail(nv.error());
        if (nv->comps != 3 || nv->count != pv->count) return Fail("NORMAL: expected VEC3, one per vertex");
        for (size_t i = 0; i < nv->count; ++i)
            out.normals.push_back({-float(nv->Get(i, 0)), float(nv->Get(i, 1)), float(nv->Get(i, 2))});
    } else {
        allNormals = false;
    }

    auto uv = p.attributes.find("TEXCOORD_0");
    bool thisUv = uv != p.attributes.end();
    if (thisUv) {
        auto tv = Access(m, uv->second, "TEXCOORD_0");
        if (!tv) return Fail(tv.error());
        if (tv->comps != 2 || tv->count != pv->count) return Fail("TEXCOORD_0: expected VEC2, one per vertex");
        if (!anyUv) {
            // Earlier primitives had no uv: give them zeros.
            out.uv.assign(base, Vec2{0, 0});
            anyUv = true;
        }
        // The padding keeps uv as long as the vertex list: after 4 vertices without uv, a
        // primitive of 3 with uv gives 4 zeros and 3 values.
        for (size_t i = 0; i < tv->count; ++i) out.uv.push_back({float(tv->Get(i, 0)), 1.0f - float(tv->Get(i, 1))});
    } else if (anyUv) {
        // The vertices of this primitive are already in the list, so resizing to its length adds
        // zeros for exactly these.
        out.uv.resize(out.vertices.size(), Vec2{0, 0});
    }

    std::vector<uint32_t> idx;
    if (p.indices >= 0) {
        auto iv = Access(m, p.indices, "indices");
        if (!iv) return Fail(iv.error());
        if (iv->comps != 1 || (iv->compType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                               iv->compType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                               iv->compType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
            return Fail("indices: expected unsigned scalars");
        idx.reserve(iv->count);
        for (size_t i = 0; i < iv->count; ++i) {
            // A double holds every 32-bit unsigned value exactly, so neither the comparison nor
            // the cast back loses anything.
            double d = iv->Get(i, 0);
            if (d >= double(pv->count)) return Fail("indices: an index past the last vertex");
            idx.push_back(uint32_t(d));
        }
    } else {
        // Without indices, the vertices are used in order, three to a triangle.
        for (size_t i = 0; i < pv->count; ++i) idx.push_back(uint32_t(i));
    }
    // The loop below reads three indices at a time and would run past the end otherwise.
    if (idx.size() % 3 != 0) return Fail("indices: not a whole number of triangles");
    // With base 4, the corners 0, 1, 2 are stored as 4, 6, 5.
    for (size_t t = 0; t < idx.size(); t += 3) {
        // Mirroring x turns the winding around; swapping two corners turns it back.
        out.triangles.push_back(uint32_t(base) + idx[t]);
        out.triangles.push_back(uint32_t(base) + idx[t + 2]);
        out.triangles.push_back(uint32_t(base) + idx[t + 1]);
    }
    return Ok();
}

}  // namespace

Result<std::vector<GltfMeshes::Entry>> GltfMeshes::Decode(std::string_view bytes) {
    // A binary glTF header is 12 bytes long and starts with this magic.
    if (bytes.size() < 12 || bytes.substr(0, 4) != "glTF") return Fail("not a glTF binary file");
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&SkipImage, nullptr);
    tinygltf::FsCallbacks fs{&NoFile, &SamePath, &NoRead, &NoWrite, nullptr};
    loader.SetFsCallbacks(fs);
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    // An exception from the loader becomes an ordinary failure, so callers need to check only the
    // Result.
    try {
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                         unsigned(bytes.size()), "");
    } catch (const std::exception& e) {
        return Fail(std::string("glTF: ") + e.what());
    }
    if (!ok) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        return Fail("glTF: " + (err.empty() ? std::string("unreadable") : err));
    }
    std::vector<Entry> out;
    // Each mesh is either added or fails the whole file; none is skipped, so a position in the
    // result equals the glTF mesh index, which FileAssetSource uses for "#n".
    for (size_t mi = 0; mi < model.meshes.size(); ++mi) {
        const tinygltf::Mesh& gm = model.meshes[mi];
        auto mesh = std::make_shared<Mesh>();
        bool allNormals = true, anyUv = false;
        for (auto& prim : gm.primitives) {
            // An unset mode, -1, counts as triangles, the glTF default.
            if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) continue;  // points and lines are not drawn
            auto r = AddPrimitive(model, prim, *mesh, allNormals, anyUv);
            if (!r) return Fail("glTF mesh " + std::to_string(mi) + ": " + r.error());
        }
        if (!allNormals) {
            // Normals gathered before the primitive that lacked them are dropped too, then
            // computed for the whole mesh.
            mesh->normals.clear();
            mesh->RecalculateNormals();
        }
        mesh->MarkChanged();
        if (!mesh->IsValid()) return Fail("glTF mesh " + std::to_string(mi) + ": inconsistent data");
        out.push_back({gm.name, std::move(mesh)});
    }
    return out;
}

}  // namespace vistel
