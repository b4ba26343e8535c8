// zlib's own gunzip of one gzip member (header and trailer checked by zlib), the independent check
// of what the gzip layer writes.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> ZlibGunzip(const std::vector<uint8_t>& AMember) {
  z_stream Z{};
  EXPECT_EQ(inflateInit2(&Z, 16 + MAX_WBITS), Z_OK);
  std::vector<uint8_t> Out;
  uint8_t Buf[4096];
  Z.next_in = const_cast<Bytef*>(AMember.data());
  Z.avail_in = static_cast<uInt>(AMember.size());
  int R;
  do {
    Z.next_out = Buf;
    Z.avail_out = sizeof Buf;
    R = inflate(&Z, Z_NO_FLUSH);
    Out.insert(Out.end(), Buf, Buf + (sizeof Buf - Z.avail_out));
  } while (R == Z_OK);
  EXPECT_EQ(R, Z_STREAM_END) << (Z.msg ? Z.msg : "");
  EXPECT_EQ(Z.avail_in, 0u) << "zlib left bytes of the member unread";
  inflateEnd(&Z);
  return Out;
}
