#pragma once
#include "lib/Ring2.h"
// What the member count takes and leaves.
#include <functional>
#include <string>

#define Q_OBJECT
#define Q_PROPERTY(x)

class Sample {
    Q_OBJECT
    Q_PROPERTY(bool busy READ Busy)
    friend class Other;

public:
    Sample() = default;                    // 1
    ~Sample();                             // 2
    Sample& operator=(const Sample&);      // 3
    bool Busy() const { return busy_; }    // 4 (inline body)
    std::function<bool(int)> Filter;       // data of function type: not counted
    // A comment (with parentheses) is not a declaration.
    std::function<void(std::string)> Handler = [](std::string) {};  // not counted
    struct Part {
        void Nested();  // a nested type's member: not counted
    };
    virtual void Run(int Times,
                     bool Quick) = 0;      // 5 (over two lines)

signals:
    void Changed();                        // 6

private:
    static int Count();                    // 7
    bool busy_ = false;
    int values_[3] = {1, 2, 3};
};
