; A DOS .COM program that reads a line from standard input with INT 21h
; AH=3Fh, as C's gets() and fgets() on stdin do, with its own Ctrl+C
; handler on INT 23h: Ctrl+C while the line is typed says so and ends
; with code 4; a line ends with code 0.
        org 100h
        mov ax, 2523h
        mov dx, on_break
        int 21h
        mov ah, 09h
        mov dx, ready_text
        int 21h
        mov ah, 3Fh
        xor bx, bx
        mov cx, 80
        mov dx, line
        int 21h
        mov ax, 4C00h
        int 21h

on_break:
        push cs
        pop ds
        mov ah, 09h
        mov dx, break_text
        int 21h
        mov ax, 4C04h
        int 21h

ready_text db 'Type a line:', 13, 10, '$'
break_text db 'Line broken off', 13, 10, '$'
line    times 80 db 0
