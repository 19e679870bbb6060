// A cell or screen position: two coordinates of one type, usually Point<int>.
#pragma once

template <typename T>
struct Point {
    T x;
    T y;

    friend bool operator==(const Point&, const Point&) = default;
};
