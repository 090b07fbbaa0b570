; A DOS .COM program standing in for a 32-bit tool whose extender needs a
; DPMI host: it asks for one (INT 2Fh AX=1687h) and, finding none, ends as
; such a tool does, with its message and exit code 1.
        org 100h
        mov ax, 1687h
        int 2Fh
        or ax, ax
        jz found
        mov ah, 09h
        mov dx, missing
        int 21h
        mov ax, 4C01h
        int 21h
found:  mov ax, 4C00h
        int 21h

missing db '32-bit DPMI services are not available', 13, 10, '$'
