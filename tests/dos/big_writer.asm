; A DOS .COM program that writes eight megabytes to standard output, in
; lines of 64 characters.
        org 100h
        mov di, block           ; 64 lines of 62 letters and CR LF
        mov cx, 64
.line:  push cx
        mov cx, 62
        mov al, 'a'
.char:  stosb
        inc al
        cmp al, 'z' + 1
        jb .next
        mov al, 'a'
.next:  loop .char
        mov ax, 0A0Dh
        stosw
        pop cx
        loop .line
        mov si, 2048            ; 2048 blocks of 4096 bytes
.write: mov ah, 40h
        mov bx, 1
        mov cx, 4096
        mov dx, block
        int 21h
        dec si
        jnz .write
        mov ax, 4C00h
        int 21h

block:
