; A DOS .COM program that takes Ctrl+C itself, as tools that must clean up
; do: it hooks INT 23h, makes WORK.TMP in the current directory and reads
; keys through DOS (AH=08h, which checks for Ctrl+C; with a command tail,
; any word, AH=01h, which also echoes the key). Ctrl+C removes WORK.TMP,
; says so and ends with code 3; any other key ends with code 0 and leaves
; the file.
        org 100h
        mov ax, 2523h           ; DS = CS in a .COM
        mov dx, on_break
        int 21h
        mov ah, 3Ch             ; create WORK.TMP
        xor cx, cx
        mov dx, work_name
        int 21h
        jc .fail
        mov bx, ax
        mov ah, 3Eh
        int 21h
        mov ah, 09h
        mov dx, ready_text
        int 21h
        mov ah, 08h             ; a key, no echo, Ctrl+C checked
        cmp byte [80h], 0       ; tail length
        je .read
        mov ah, 01h             ; the same, echoed
.read:  int 21h
        mov ax, 4C00h
        int 21h
.fail:  mov ax, 4C01h
        int 21h

; DOS calls this for Ctrl+C: clean up and end, as the tool's own choice.
on_break:
        push cs
        pop ds
        mov ah, 41h
        mov dx, work_name
        int 21h
        mov ah, 09h
        mov dx, cleaned_text
        int 21h
        mov ax, 4C03h
        int 21h

work_name db 'WORK.TMP', 0
ready_text db 'Working; Ctrl+C stops', 13, 10, '$'
cleaned_text db 'Stopped; WORK.TMP removed', 13, 10, '$'
