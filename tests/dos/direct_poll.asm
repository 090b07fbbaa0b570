; A DOS .COM program that polls for a key with DOS's direct console
; input, INT 21h AH=06h DL=FFh (ZF set: none yet), as tools that must go
; on working while no key comes do.
        org 100h
        mov ah, 09h
        mov dx, waiting
        int 21h
.poll:  mov ah, 06h
        mov dl, 0FFh
        int 21h
        jz .poll
        mov [got_key], al
        mov ah, 09h
        mov dx, got
        int 21h
        mov ax, 4C00h
        int 21h

waiting db 'direct: press a key', 13, 10, '$'
got db 'direct got '
got_key db '?', 13, 10, '$'
