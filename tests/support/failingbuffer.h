#pragma once

#include <stdexcept>
#include <streambuf>
#include <string>

namespace testsupport {

/** Hands out its bytes, then fails as a broken disk would: the stream's source throws. */
class FailingBuffer : public std::streambuf
{
public:
    explicit FailingBuffer(std::string bytes)
        : mBytes(std::move(bytes))
    { }

protected:
    int_type underflow() override
    {
        if (mServed)
            throw std::runtime_error("read error");
        mServed = true;
        setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
        return traits_type::to_int_type(mBytes.front());
    }

private:
    std::string mBytes;
    bool mServed = false;
};

} // namespace testsupport
