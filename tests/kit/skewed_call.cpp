#include "tests/kit/skewed_call.h"

#if defined(__i386__) && defined(__ELF__)

// CallSkewed(function, arguments, count, skew, result), __cdecl: 8(%ebp) to 24(%ebp).
// The arguments go 256 bytes below this frame, at a 16-byte boundary plus the skew; the stack
// pointer they were pushed onto is kept in result->stack_left until the call returns.
asm(R"(
    .text
    .globl CallSkewed
    .type CallSkewed, @function
CallSkewed:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 16(%ebp), %ecx
    movl %esp, %eax
    subl $256, %eax
    andl $-16, %eax
    addl 20(%ebp), %eax
    leal (%eax,%ecx,4), %eax
    movl 24(%ebp), %edx
    movl %eax, 4(%edx)
    movl %eax, %esp
    movl 12(%ebp), %esi
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:  movl $0x5EB0B0B1, %ebx
    movl $0x5EB0B0B2, %esi
    movl $0x5EB0B0B3, %edi
    call *8(%ebp)
    movl 24(%ebp), %ecx
    movl %eax, 0(%ecx)
    movl 4(%ecx), %edx
    subl %esp, %edx
    movl %edx, 4(%ecx)
    xorl %edx, %edx
    cmpl $0x5EB0B0B1, %ebx
    jne 3f
    cmpl $0x5EB0B0B2, %esi
    jne 3f
    cmpl $0x5EB0B0B3, %edi
    jne 3f
    movl $1, %edx
3:  movl %edx, 8(%ecx)
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .size CallSkewed, .-CallSkewed
)");

#endif
